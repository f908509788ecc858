#pragma once
// The embedded browser the player and the payment module show server pages in. Its events
// (ControlEvents.h) arrive on the user-interface thread.
#include "player/controls/ControlEvents.h"

#include <string>
#include <vector>

namespace lodgeview {

class WebBrowser {
public:
    virtual ~WebBrowser() = default;

    virtual void Navigate(const std::string& url) = 0;
    // History moves; without history they do nothing.
    virtual void GoBack() = 0;
    virtual void GoForward() = 0;
    virtual void SetVisible(bool visible) = 0;
    // Runs a script in the top frame of the loaded page (a page function call, a style change).
    virtual void RunScript(const std::string& script) = 0;
    // Hears clicks of the <button> elements with these ids in the loaded page (other element
    // kinds are not hooked). Call after document completion.
    virtual void HookButtons(const std::vector<std::string>& ids) = 0;
    virtual std::string Url() const = 0;

    // Hooked buttons report through events.ButtonHooked and events.ButtonClick.
    WebBrowserEvents events;
};

} // namespace lodgeview

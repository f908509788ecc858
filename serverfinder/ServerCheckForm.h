#pragma once
// The server finder's window "서버 검색": the search animation above the waiting text. It only
// shows what the search (ServerSearch.h) tells it and reports its showing and closing.
#include "serverfinder/ServerSearch.h"

#include <QWidget>

#include <string>

namespace lodgeview::serverfinder {

class TfrmServerCheck final : public QWidget, public ServerCheckView {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 245, kClientHeight = 230, kLabelHeight = 31;

    // The animation's frames come from appPath + "Images/search_anim.png", a strip of
    // kClientWidth-wide frames side by side; without it the area stays plain.
    explicit TfrmServerCheck(const std::string& appPath);

    void ShowMessage(const std::string& text, Icon icon) override;
    void CloseWindow() override { close(); }
    void EndProgram() override;

signals:
    // The first show, raised from the event loop once the window is up.
    void Shown();
    // The window closes; the program ends after the handlers ran.
    void Closing();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool shown_ = false;
};

} // namespace lodgeview::serverfinder

/*
 * Stands in for the media control form by storing each call's argument in a public field, so a
 * test reads back what the form would show. Each setter overwrites its field; ShowVideoMessage
 * alone also appends to a log and sets showing, which HideVideoMessage clears.
 */
#pragma once
// The media control panel's form as its logic sees it: what the form would show.
#include "player/mediacontrol/MediaControl.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace lodgeview::test {

struct FakeMediaControlView final : MediaControlView {
    void ShowPlayButton(bool p) override { showsPause = p; }
    void ShowMuteButton(bool m) override { muted = m; }
    void SetPlayTimeText(const std::string& t) override { playTime = t; }
    void SetTotalTimeText(const std::string& t) override { totalTime = t; }
    void SetSeekSlider(std::int64_t m, std::int64_t p, std::int64_t s) override
    {
        seekMaximum = m;
        seekPosition = p;
        pageStep = s;
    }
    void SetSeekEnabled(bool e) override { seekEnabled = e; }
    void SetVolumeSlider(int p) override { volume = p; }
    void SetRatioHint(const std::string& h) override { ratioHint = h; }
    void SetNoticeText(const std::string& t) override { notice = t; }
    void ShowVideoMessage(bool inBody, const std::string& t) override
    {
        messages.emplace_back(inBody, t);
        showing = true;
    }
    void HideVideoMessage() override { showing = false; }

    bool showsPause = false, muted = false, seekEnabled = true, showing = false;
    std::string playTime, totalTime, ratioHint, notice;
    // -1 marks a slider or volume never set, so a test can tell an untouched control from one set
    // to zero.
    std::int64_t seekMaximum = -1, seekPosition = -1, pageStep = -1;
    int volume = -1;
    std::vector<std::pair<bool, std::string>> messages;
};

} // namespace lodgeview::test

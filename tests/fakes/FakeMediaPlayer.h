/*
 * Keeps a playlist in memory with ids counted up from nextId, the id now playing (-1 for none),
 * the input state, and counts of plays and stops. firstNotStarted is the position after the last
 * item ever started. PlayItem and FinishCurrent move it forward and ClearItems resets it, so
 * asking for a later item first plays the earliest item never started. Every lookup of an unknown
 * id goes through PositionOf and throws MediaPlayerError.
 */
#pragma once
// A media player for logic tests: a playlist in memory that keeps the contract of MediaPlayer.h;
// the test moves playback on (FinishCurrent, state) where the real player would by itself.
#include "player/controls/MediaPlayer.h"

#include <algorithm>

namespace lodgeview::test {

class FakeMediaPlayer : public MediaPlayer {
public:
    struct Item {
        int id;
        std::string uri;
        std::vector<std::string> options;
    };

    int Add(const std::string& uri, const std::vector<std::string>& options) override
    {
        items.push_back({nextId, uri, options});
        return nextId++;
    }
    void PlayItem(int id) override
    {
        const std::size_t at = PositionOf(id);
        // Items added before it that never started play first.
        playing = items[std::min(at, firstNotStarted)].id;
        // max keeps the mark from moving back when an earlier, already started item is played
        // again.
        firstNotStarted = std::max(firstNotStarted, PositionOf(playing) + 1);
        state = kInputPlaying;
        ++plays;
    }
    void Play() override
    {
        if (state == kInputPaused) {
            state = kInputPlaying;
        } else if (state == kInputNone && !items.empty()) {
            PlayItem(items.front().id);
        }
    }
    void TogglePause() override
    {
        // Does nothing when stopped.
        if (state == kInputPlaying)
            state = kInputPaused;
        else if (state == kInputPaused)
            state = kInputPlaying;
    }
    void Stop() override
    {
        ++stops;
        state = kInputNone;
        playing = -1;
    }
    int ItemCount() const override { return static_cast<int>(items.size()); }
    bool IsPlaying() const override { return state != kInputNone; }
    void ClearItems() override
    {
        Stop();
        items.clear();
        // nextId is not reset, so ids from before a clear are never reused.
        firstNotStarted = 0;
    }
    int CurrentItem() const override { return playing; }
    int InputState() const override { return state; }
    double Rate() const override { return rate; }
    void SetRate(double r) override { rate = r; }
    void SetVolume(int v) override
    {
        // 0 to 200 inclusive; a value outside throws and keeps the previous volume.
        if (v < 0 || v > 200)
            throw MediaPlayerError("volume out of range");
        volume = v;
    }
    bool Mute() const override { return muted; }
    void ToggleMute() override { muted = !muted; }
    void SetAspectRatio(const std::string& r) override { aspectRatio = r; }
    bool Fullscreen() const override { return fullscreen; }
    void ToggleFullscreen() override { fullscreen = !fullscreen; }
    void SetVisible(bool v) override { visible = v; }

    // The current item ends: the next one plays, or playback ends after the last.
    void FinishCurrent()
    {
        // Throws when nothing plays, since ids start at 1 and -1 is never one. The state stays as
        // it was when a next item takes over.
        const std::size_t next = PositionOf(playing) + 1;
        if (next < items.size()) {
            playing = items[next].id;
            firstNotStarted = std::max(firstNotStarted, next + 1);
        } else {
            playing = -1;
            state = kInputNone;
        }
    }
    const Item* Find(int id) const
    {
        const auto item = std::find_if(items.begin(), items.end(), [id](const Item& i) { return i.id == id; });
        // The pointer is into items, so an Add that grows the vector, or a ClearItems, leaves it
        // dangling.
        return item == items.end() ? nullptr : &*item;
    }

    std::vector<Item> items;
    std::size_t firstNotStarted = 0;
    int nextId = 1, playing = -1, state = kInputNone, volume = 100, stops = 0, plays = 0;
    double rate = 1.0;
    bool muted = false, fullscreen = false, visible = true;
    std::string aspectRatio;

private:
    std::size_t PositionOf(int id) const
    {
        const auto item = std::find_if(items.begin(), items.end(), [id](const Item& i) { return i.id == id; });
        if (item == items.end())
            throw MediaPlayerError("no playlist item " + std::to_string(id));
        return static_cast<std::size_t>(item - items.begin());
    }
};

} // namespace lodgeview::test

#pragma once
// The media control panel's logic: the playback buttons, the seek and volume sliders' models,
// the server-approved seek, the once-a-second position poll, the on-video message timer, and
// the Stop report sent by a worker thread. It talks to the media player, the clock and the VOD
// server through their interfaces and tells its form what to show through MediaControlView, so
// it runs headless in tests. Everything but the worker runs on the user-interface thread.
#include "platform/Clock.h"
#include "platform/Text.h"
#include "platform/Worker.h"
#include "player/controls/MediaPlayer.h"
#include "player/service/HttpGet.h"
#include "player/service/ServiceExchange.h"
#include "player/startup/DataModule.h"

#include <QObject>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace lodgeview {

// What the panel's form shows. The logic calls it on every change.
class MediaControlView {
public:
    virtual ~MediaControlView() = default;
    virtual void ShowPlayButton(bool showsPause) = 0; // pictures 02 (Pause) or 01 (Play)
    virtual void ShowMuteButton(bool muted) = 0;      // pictures 09 (muted) or 08 (sound on)
    virtual void SetPlayTimeText(const std::string& text) = 0;
    virtual void SetTotalTimeText(const std::string& text) = 0;
    virtual void SetSeekSlider(std::int64_t maximum, std::int64_t position, std::int64_t pageStep) = 0;
    virtual void SetSeekEnabled(bool enabled) = 0;
    virtual void SetVolumeSlider(int position) = 0;
    virtual void SetRatioHint(const std::string& hint) = 0;
    virtual void SetNoticeText(const std::string& text) = 0;
    // Shows text (already wrapped in "[" and "]") over the video, replacing a message that is
    // showing: inside the main window's body when inBody, else as a top-level window on the
    // monitor of the player's window.
    virtual void ShowVideoMessage(bool inBody, const std::string& text) = 0;
    virtual void HideVideoMessage() = 0;
};

class MediaControl {
public:
    enum class JumpDirection { Back, Forward };
    enum class RateChange { Slower, Faster };

    // settings: read on the user-interface thread (ServerHost, PortSuffix, RatioList,
    // NoticeList). playback: the seeks restart LastMovieUrl with LastMovieOptions; the ratio
    // keeps RatioIndex. http: the exchange made on the user-interface thread (the seek). The Stop
    // report and the position poll go out from the panel's own worker, each with a client of
    // its own, given a copy of the server address.
    MediaControl(const TDM& settings, PlaybackState& playback, MediaPlayer& vlc, Clock& clock, HttpClient& http);
    // Ends the worker: a report under way is aborted, reports not yet sent are dropped.
    ~MediaControl();
    MediaControl(const MediaControl&) = delete;
    MediaControl& operator=(const MediaControl&) = delete;

    // The form that shows the panel, or none: without a view the panel shows nothing. A view
    // shows the seek slider and the volume at once. The form sets itself and clears itself as
    // it goes.
    void SetView(MediaControlView* view);

    // The verbs of the six playback buttons, which the keys, the window and the session use
    // too: each does nothing unless MovieActive is set and the playlist holds an item.
    // Pauses a playing movie, resumes a paused one; with nothing loaded yet it only shows the
    // Pause picture, as a start does just before the movie's item plays.
    void PlayPause();
    // Stops and empties the playlist, then reports the stop (IF-VLC-04) from the worker and
    // shows the Play picture; a failing player call ends it before the report.
    void Stop();
    // By 5 % of the movie: while it plays, restarted there once the server agrees; while paused
    // the slider alone moves. A target before the start does nothing. Not while
    // NavigationLocked.
    void Jump(JumpDirection direction);
    // Halves or doubles the rate within 0.25..4 while playing or paused and shows the new rate
    // over the video. Not while NavigationLocked.
    void ChangeRate(RateChange change);
    // While playing or paused: sound off or on, the mute picture first.
    void ToggleMute();
    // While playing or paused: the next entry of RatioList, after the last the first.
    void NextAspectRatio();
    // The guest holds the seek slider: while a movie plays the position poll waits.
    void BeginScrub();
    // The slider's own movement (drag, click on the groove, wheel): the position follows,
    // clamped to the range; nothing is played.
    void ScrubTo(std::int64_t position);
    // The guest lets go of the slider. With a fraction (a left-button release at that share of
    // the slider's width) and a playing movie, the movie restarts there once the server agrees
    // (the stream address names this terminal). The position poll runs again in every case.
    void EndScrub(std::optional<double> fraction);

    // Operations the main form and the movie session use.
    void SetPlayState(int code);
    // Both start the position anew: a position poll under way is no longer heard.
    void SetTotalTime(const std::string& text); // throws as TimeTextToMs
    void SetPlayTime(const std::string& text);  // throws as TimeTextToMs
    std::int64_t GetPosition() const;
    void SeekTo(std::int64_t ms);
    // Clamped to 0..200; when it changes, the player's volume follows and the mute picture
    // shows the player's mute state.
    void SetVolume(int volume);
    int GetVolume() const;
    void SetSeekEnabled(bool enabled);
    bool SeekEnabled() const;
    // "[" + text + "]" over the video for 3 s: in the body unless FullScreen.
    void ShowVideoMessage(const std::string& text);
    void ClearPlaylist();
    const std::string& PlayTimeText() const;

    bool Busy = false;
    bool NavigationLocked = false;
    bool MovieActive = false;
    bool FullScreen = false;

    // Stop reports and position polls queued or being sent; for tests and a clean shutdown.
    std::size_t PendingReports() const;

private:
    ServiceClient Client() const;
    MediaControlView& View();
    // The playback buttons work.
    bool MovieLoaded() const;
    // The input state while Back, Next, Slow and Fast may act: the movie loaded, navigation
    // not locked, playing or paused.
    std::optional<int> NavigableState() const;
    // The seek slider's position, clamped to 0..maximum.
    void MoveSeekSlider(std::int64_t position);
    // The elapsed time and the slider at this "hh:mm:ss" position; throws as TimeTextToMs.
    void ShowPlayTime(const std::string& text);
    // Asks the server (IF-VLC-07) and restarts the movie at the slider's position. A refusal,
    // an unreadable reply and a failing player call end it quietly: the player is left as the
    // failing step left it and nothing is shown.
    void RunSeekExchange(bool withMac);
    void QueueReport(const std::string& command, const std::string& param);
    void PlayTimerTimer();
    void MessageTimerTimer();
    void NoticeTimerTimer();

    const TDM& settings_;
    PlaybackState& playback_;
    MediaPlayer& vlc_;
    HttpClient& http_;
    MediaControlView* view_ = nullptr;

    // sdScroll: milliseconds of the movie.
    std::int64_t seekMaximum_ = 100, seekPosition_ = 0, seekPageStep_ = 1;
    bool seekEnabled_ = true;
    int volume_ = 200; // sdVolume
    std::string playTimeText_ = "00:00:00";
    int noticeIndex_ = 0;
    bool pollPending_ = false; // a position poll is with the worker
    // Bumped whenever the position starts anew: a seek, Stop, a new item's length, a position
    // set from outside (a movie's start or end). A poll's answer counts only if none came
    // between its question and its answer.
    int positionGeneration_ = 0;

    std::unique_ptr<ClockTimer> playTimer_, messageTimer_, noticeTimer_;
    // Last, so that it ends first: its jobs hold copies, and their results reach this object
    // only while the worker, and so this object, lives.
    Worker worker_;
};

} // namespace lodgeview

#pragma once
// MediaPlayer on libVLC 3: a media list player over a media list, rendering into a widget of
// its own.
//
// Every call, and the widgets, belong to the user-interface thread. The libVLC events used (a
// failed item, opening, the playing state, the first picture) are posted to that thread, where
// they raise events.ItemPlaying and events.VideoShown, each once per start of an item (not
// again on a resume); nothing else runs on libVLC's threads.
//
// Playlist: ids are never reused, not even after ClearItems. PlayItem(id) first plays the items
// added before it that have not been started yet, then the item, then the rest in order; an
// item that was started before is played directly. So "add advertisement, add movie,
// PlayItem(movie)" plays the advertisement and then the movie. An item that fails to open is
// skipped.
//
// Video: VideoWidget() is placed by the caller like any widget, before the first playback. On
// X11 libVLC draws into a native child of it, whose window survives moves between windows;
// elsewhere (offscreen, Wayland) the instance's --vout option decides where video goes. Full
// screen moves that child into a top-level window named kFullscreenWindowName and back. If the
// widget is destroyed while this object lives, playback stops first (libVLC must not draw into
// a dead window), and calls that need video throw.
//
// Logo overlay: when an item's options enable the logo module and list its pictures
// (LogoOverlay.h), the pictures are shown over the video. The overlay belongs to the media
// player, not to an item: the options of the item added last decide it (the player gives every
// item the same options).
#include "player/controls/MediaPlayer.h"

#include <QObject>
#include <QTimer>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class QWidget;
struct libvlc_event_t;
struct libvlc_instance_t;
struct libvlc_media_t;
struct libvlc_media_list_t;
struct libvlc_media_player_t;
struct libvlc_media_list_player_t;

namespace lodgeview {

class VlcMediaPlayer final : public MediaPlayer {
public:
    // When libVLC starts: in the constructor, or at the first call that needs it (StartLibVlc()
    // or a playback call), so that a program can show its window before paying for libVLC's
    // start (its plug-ins are loaded then). Until then nothing plays: the queries answer so, and
    // volume, mute and aspect ratio are kept and applied once libVLC runs.
    enum class Startup { Now, OnFirstUse };
    // vlcArgs: libVLC instance arguments, e.g. {"--aout=adummy", "--vout=dummy"} for a silent,
    // headless player. Throws MediaPlayerError with libVLC's message when libVLC cannot start
    // (with OnFirstUse: the call that starts it throws). Needs a QApplication.
    explicit VlcMediaPlayer(std::vector<std::string> vlcArgs = {}, Startup startup = Startup::Now);
    ~VlcMediaPlayer() override;
    VlcMediaPlayer(const VlcMediaPlayer&) = delete;
    VlcMediaPlayer& operator=(const VlcMediaPlayer&) = delete;

    // Owned by this object, also once placed in a layout; null after its parent destroyed it.
    QWidget* VideoWidget() const;
    // Starts libVLC unless it runs already.
    void StartLibVlc();

    int Add(const std::string& uri, const std::vector<std::string>& options) override;
    void PlayItem(int id) override;
    void Play() override;
    void TogglePause() override;
    void Stop() override;
    int ItemCount() const override;
    // True while an item is opening, playing or paused: whenever Stop() has something to end.
    bool IsPlaying() const override;
    // Stops playback, then empties the list.
    void ClearItems() override;
    // The id of the item being played (opening, playing or paused), -1 when nothing plays.
    int CurrentItem() const override;

    // 0 none (stopped, ended, failed), 1 opening, 2 buffering, 3 playing, 4 paused. An item
    // started whose input has not reported a state yet counts as opening.
    int InputState() const override;
    double Rate() const override;
    void SetRate(double rate) override; // > 0, 1.0 normal

    // Volume and mute are kept here and applied to libVLC's audio output, which exists only
    // from start-up or a playback start until the next Stop; a change made while there is none
    // is applied as soon as one exists.
    void SetVolume(int volume) override;
    bool Mute() const override;
    void ToggleMute() override;

    // "W:H" with positive integers, or "" for the stream's own ratio.
    void SetAspectRatio(const std::string& ratio) override;
    bool Fullscreen() const override;
    void ToggleFullscreen() override; // also on a double click on the video
    void SetVisible(bool visible) override;

    // What libVLC itself holds, read back for tests and diagnostics. AudioOutput(): the audio
    // output's volume (0..200) and mute, nullopt while there is none (before the first start,
    // after Stop). AspectRatio(): the ratio libVLC applies, "" for the stream's own.
    struct AudioOutputState {
        int volume;
        bool mute;
    };
    std::optional<AudioOutputState> AudioOutput() const;
    std::string AspectRatio() const;

private:
    class Frame;
    class Surface;
    class FullscreenWindow;
    struct Release {
        void operator()(libvlc_instance_t* p) const;
        void operator()(libvlc_media_t* p) const;
        void operator()(libvlc_media_list_t* p) const;
        void operator()(libvlc_media_player_t* p) const;
        void operator()(libvlc_media_list_player_t* p) const;
    };
    struct Item {
        int id;
        std::unique_ptr<libvlc_media_t, Release> media;
    };

    static void OnLibVlcEvent(const libvlc_event_t* event, void* self);
    void SkipFailedItem();
    void ReportOnce(bool& reported, void (MediaPlayerEvents::*signal)(int));
    void OnVideoWidgetDestroyed();
    size_t PositionOf(int id) const;
    void AttachVideo();
    bool LibVlcRunning() const { return listPlayer_ != nullptr; }
    void ApplyAudio();
    void ApplyLogo(const std::vector<std::string>& options);
    libvlc_media_player_t* NewPlayer();
    void WatchEvents(libvlc_media_player_t* player, bool watch);
    void RetirePlayer();
    void JoinRetired(bool all);

    // Widgets first, so that they outlive libVLC.
    Frame* video_ = nullptr;     // null once destroyed
    Surface* surface_ = nullptr; // in video_ or in fullscreen_; null once video_ is destroyed
    std::unique_ptr<FullscreenWindow> fullscreen_;
    QObject events_; // receives posted work on the user-interface thread
    QTimer audioRetry_;

    const std::vector<std::string> vlcArgs_;
    // All four exist from StartLibVlc() on; listPlayer_ is made last.
    std::unique_ptr<libvlc_instance_t, Release> vlc_;
    std::unique_ptr<libvlc_media_list_t, Release> list_;
    std::unique_ptr<libvlc_media_player_t, Release> player_;
    std::unique_ptr<libvlc_media_list_player_t, Release> listPlayer_;

    // What the current start of an item has reported: each event once per start.
    struct Reported {
        bool playing = false;
        bool video = false;
    } reported_;
    std::vector<Item> items_;    // in list order: an item's position is its index in the list
    size_t firstNotStarted_ = 0; // items from here on have never been started
    int nextId_ = 1;
    static constexpr int kDefaultVolume = 100; // libVLC's own
    int volume_ = kDefaultVolume;
    bool mute_ = false;
    std::optional<std::string> logo_; // the logo list in force, none when the overlay is off
    std::string aspectRatio_;

    // Media players that were playing when Stop came, each stopped and released by a thread of
    // its own (see RetirePlayer).
    struct Retired {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::vector<Retired> retired_;
};

} // namespace lodgeview

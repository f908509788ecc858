#include "player/controls/media/VlcMediaPlayer.h"

#include "player/controls/media/LogoOverlay.h"
#include "platform/HeapPolicy.h"

#include <vlc/vlc.h>

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <regex>

namespace lodgeview {
namespace {

constexpr int kInputOpening = 1;
constexpr int kInputBuffering = 2;
constexpr const char* kNoVideo = "the video widget has been destroyed";
constexpr std::chrono::milliseconds kRetiredPlayerGrace{500};
constexpr libvlc_event_type_t kWatchedEvents[] = {libvlc_MediaPlayerEncounteredError, libvlc_MediaPlayerOpening,
                                                  libvlc_MediaPlayerPlaying, libvlc_MediaPlayerVout};

[[noreturn]] void Fail(const std::string& what)
{
    const char* detail = libvlc_errmsg();
    throw MediaPlayerError(detail && *detail ? what + ": " + detail : what);
}

bool Failed(int result) { return result != 0; }
template <typename T>
bool Failed(T* result)
{
    return result == nullptr;
}

// Runs a libVLC call that reports failure through its result (non-zero, or null) and turns a
// failure into MediaPlayerError carrying libVLC's message for this call; only while an instance
// of libVLC lives (see StartLibVlc).
template <typename Call>
auto Checked(const std::string& what, Call call)
{
    libvlc_clearerr();
    auto result = call();
    if (Failed(result))
        Fail(what);
    return result;
}

class ListLock {
public:
    explicit ListLock(libvlc_media_list_t* list) : list_(list) { libvlc_media_list_lock(list_); }
    ~ListLock() { libvlc_media_list_unlock(list_); }
    ListLock(const ListLock&) = delete;
    ListLock& operator=(const ListLock&) = delete;

private:
    libvlc_media_list_t* list_;
};

// Only X11 gives libVLC a window id to draw into; elsewhere the instance's --vout decides.
bool OnX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

void SetBlack(QWidget& widget)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, Qt::black);
    widget.setPalette(palette);
    widget.setAutoFillBackground(true);
}

// Black, and filled by its one child (the surface) whenever it is shown or resized: the frame
// and the full-screen window. Placed by hand rather than by a layout, because the surface must
// have the frame's size from the moment the frame is shown: a native child that a layout leaves
// 0 pixels high stays unmapped in X, and libVLC's picture never appears.
class VideoHost : public QWidget {
public:
    VideoHost() { SetBlack(*this); }
    void Hold(QWidget& child)
    {
        child.setParent(this);
        child.setGeometry(rect());
    }

protected:
    void resizeEvent(QResizeEvent*) override { Fit(); }
    void showEvent(QShowEvent*) override { Fit(); }

private:
    void Fit()
    {
        for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            child->setGeometry(rect());
    }
};

} // namespace

// What the caller places; tells its owner before it goes, while the video window still exists.
class VlcMediaPlayer::Frame final : public VideoHost {
public:
    explicit Frame(VlcMediaPlayer& owner) : owner_(owner) {}
    ~Frame() override { owner_.OnVideoWidgetDestroyed(); }

private:
    VlcMediaPlayer& owner_;
};

// On X11 the native window libVLC draws into. libVLC's own mouse and key handling is off, so
// clicks fall through to this widget.
class VlcMediaPlayer::Surface final : public QWidget {
public:
    explicit Surface(VlcMediaPlayer& owner) : owner_(owner)
    {
        // Native ancestors are created with it: a native child under alien parents crashes Qt
        // WebEngine views that are laid out beside it.
        if (OnX11())
            setAttribute(Qt::WA_NativeWindow);
        SetBlack(*this);
    }

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        // Moving this widget to another window is left until its own event has been handled.
        VlcMediaPlayer* owner = &owner_;
        QMetaObject::invokeMethod(
            &owner->events_,
            [owner] {
                if (owner->surface_)
                    owner->ToggleFullscreen();
            },
            Qt::QueuedConnection);
    }

private:
    VlcMediaPlayer& owner_;
};

// Closing it (Alt+F4, the window manager) leaves full screen instead.
class VlcMediaPlayer::FullscreenWindow final : public VideoHost {
public:
    explicit FullscreenWindow(VlcMediaPlayer& owner) : owner_(owner) { setObjectName(kFullscreenWindowName); }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        event->ignore();
        if (owner_.Fullscreen())
            owner_.ToggleFullscreen();
    }

private:
    VlcMediaPlayer& owner_;
};

void VlcMediaPlayer::Release::operator()(libvlc_instance_t* p) const { libvlc_release(p); }
void VlcMediaPlayer::Release::operator()(libvlc_media_t* p) const { libvlc_media_release(p); }
void VlcMediaPlayer::Release::operator()(libvlc_media_list_t* p) const { libvlc_media_list_release(p); }
void VlcMediaPlayer::Release::operator()(libvlc_media_player_t* p) const { libvlc_media_player_release(p); }
void VlcMediaPlayer::Release::operator()(libvlc_media_list_player_t* p) const { libvlc_media_list_player_release(p); }

VlcMediaPlayer::VlcMediaPlayer(std::vector<std::string> vlcArgs, Startup startup) : vlcArgs_(std::move(vlcArgs))
{
    audioRetry_.setInterval(100);
    QObject::connect(&audioRetry_, &QTimer::timeout, &events_, [this] { ApplyAudio(); });
    if (startup == Startup::Now)
        StartLibVlc();

    // Widgets last: nothing above can fail and leave them behind.
    fullscreen_ = std::make_unique<FullscreenWindow>(*this);
    video_ = new Frame(*this);
    surface_ = new Surface(*this);
    video_->Hold(*surface_);
}

void VlcMediaPlayer::StartLibVlc()
{
    if (LibVlcRunning())
        return;
    std::vector<const char*> argv;
    for (const std::string& arg : vlcArgs_)
        argv.push_back(arg.c_str());
    // Not through Checked: libVLC's error message lives in a thread variable that libvlc_new
    // itself creates, and drops again when it fails or the last instance is released. Before
    // that, libvlc_clearerr would free whatever another library keeps under the same key.
    vlc_.reset(libvlc_new(static_cast<int>(argv.size()), argv.data()));
    if (!vlc_)
        throw MediaPlayerError("cannot start libVLC");
    list_.reset(Checked("cannot create the playlist", [&] { return libvlc_media_list_new(vlc_.get()); }));
    player_.reset(NewPlayer());
    listPlayer_.reset(Checked("cannot create the playlist player", [&] { return libvlc_media_list_player_new(vlc_.get()); }));
    libvlc_media_list_player_set_media_player(listPlayer_.get(), player_.get());
    libvlc_media_list_player_set_media_list(listPlayer_.get(), list_.get());
    if (volume_ != kDefaultVolume || mute_)
        ApplyAudio();
}

VlcMediaPlayer::~VlcMediaPlayer()
{
    if (LibVlcRunning())
        libvlc_media_list_player_stop(listPlayer_.get());
    delete video_;
    JoinRetired(true);
    if (player_)
        WatchEvents(player_.get(), false);
}

libvlc_media_player_t* VlcMediaPlayer::NewPlayer()
{
    std::unique_ptr<libvlc_media_player_t, Release> player(
        Checked("cannot create the media player", [&] { return libvlc_media_player_new(vlc_.get()); }));
    libvlc_video_set_mouse_input(player.get(), 0);
    libvlc_video_set_key_input(player.get(), 0);
    if (logo_)
        libvlc_video_set_logo_string(player.get(), libvlc_logo_file, logo_->c_str());
    libvlc_video_set_logo_int(player.get(), libvlc_logo_enable, logo_ ? 1 : 0);
    if (!aspectRatio_.empty())
        libvlc_video_set_aspect_ratio(player.get(), aspectRatio_.c_str());
    WatchEvents(player.get(), true);
    return player.release();
}

void VlcMediaPlayer::WatchEvents(libvlc_media_player_t* player, bool watch)
{
    libvlc_event_manager_t* manager = libvlc_media_player_event_manager(player);
    for (const libvlc_event_type_t type : kWatchedEvents) {
        if (!watch)
            libvlc_event_detach(manager, type, &OnLibVlcEvent, this);
        else if (libvlc_event_attach(manager, type, &OnLibVlcEvent, this) != 0)
            Fail("cannot watch the media player");
    }
}

void VlcMediaPlayer::RetirePlayer()
{
    // libVLC stops a playing stream by joining its input, decoder and video threads, which takes
    // tens of milliseconds, and a seek or the next movie would wait for it. Instead a fresh media
    // player, set up alike, takes the playing one's place at once. The old one is paused, which
    // frees the processor for the next start, and stopped and released by a thread of its own
    // once that start has had time to show its picture (70 to 100 ms on the build machine); its video
    // window lies under the new one's meanwhile.
    JoinRetired(false);
    const float rate = libvlc_media_player_get_rate(player_.get());
    std::unique_ptr<libvlc_media_player_t, Release> fresh(NewPlayer());
    libvlc_media_player_set_rate(fresh.get(), rate);
    WatchEvents(player_.get(), false);
    libvlc_media_player_t* old = player_.release();
    player_ = std::move(fresh);
    libvlc_media_list_player_set_media_player(listPlayer_.get(), player_.get());
    auto done = std::make_shared<std::atomic<bool>>(false);
    libvlc_media_player_set_pause(old, 1);
    retired_.push_back({std::thread([old, done] {
                            std::this_thread::sleep_for(kRetiredPlayerGrace);
                            libvlc_media_player_stop(old);
                            libvlc_media_player_release(old);
                            // The movie's threads and buffers are gone now; what they freed goes back to the system.
                            ReturnFreeHeap();
                            *done = true;
                        }),
                        done});
    ApplyAudio();
}

void VlcMediaPlayer::JoinRetired(bool all)
{
    for (auto it = retired_.begin(); it != retired_.end();) {
        if (all || *it->done) {
            it->thread.join();
            it = retired_.erase(it);
        } else {
            ++it;
        }
    }
}

QWidget* VlcMediaPlayer::VideoWidget() const { return video_; }

int VlcMediaPlayer::CurrentItem() const
{
    // After Stop and after the end libVLC still holds the last item.
    if (InputState() == kInputNone)
        return -1;
    libvlc_media_t* current = libvlc_media_player_get_media(player_.get());
    if (!current)
        return -1;
    // The player keeps its own reference; only the address is compared.
    libvlc_media_release(current);
    const auto item = std::find_if(items_.begin(), items_.end(), [current](const Item& i) { return i.media.get() == current; });
    return item == items_.end() ? -1 : item->id;
}

int VlcMediaPlayer::Add(const std::string& uri, const std::vector<std::string>& options)
{
    StartLibVlc();
    std::unique_ptr<libvlc_media_t, Release> media(
        Checked("cannot create an item for \"" + uri + "\"", [&] { return libvlc_media_new_location(vlc_.get(), uri.c_str()); }));
    for (const std::string& option : options)
        libvlc_media_add_option(media.get(), option.c_str());
    {
        ListLock lock(list_.get());
        Checked("cannot add \"" + uri + "\" to the playlist",
                [&] { return libvlc_media_list_add_media(list_.get(), media.get()); });
    }
    items_.push_back({nextId_, std::move(media)});
    ApplyLogo(options);
    return nextId_++;
}

void VlcMediaPlayer::ApplyLogo(const std::vector<std::string>& options)
{
    // libVLC 3 ignores the logo module and its list as item options; its logo interface on the
    // media player does the same work.
    const std::optional<std::string> list = LogoFileListOf(options);
    // Switching an overlay that is off off again costs a start measurable time.
    if (list == logo_)
        return;
    logo_ = list;
    if (list)
        libvlc_video_set_logo_string(player_.get(), libvlc_logo_file, list->c_str());
    libvlc_video_set_logo_int(player_.get(), libvlc_logo_enable, list ? 1 : 0);
}

void VlcMediaPlayer::PlayItem(int id)
{
    const size_t start = std::min(PositionOf(id), firstNotStarted_);
    AttachVideo();
    // By media rather than by index: libVLC 3.0's play_item_at_index reports failure on success
    // when nothing has played yet.
    Checked("cannot play item " + std::to_string(id),
            [&] { return libvlc_media_list_player_play_item(listPlayer_.get(), items_[start].media.get()); });
    firstNotStarted_ = items_.size();
}

void VlcMediaPlayer::Play()
{
    StartLibVlc();
    AttachVideo();
    libvlc_media_list_player_play(listPlayer_.get());
    firstNotStarted_ = items_.size();
}

void VlcMediaPlayer::TogglePause()
{
    // libVLC's pause starts an item that has ended over again.
    if (IsPlaying())
        libvlc_media_list_player_pause(listPlayer_.get());
}

void VlcMediaPlayer::Stop()
{
    if (!LibVlcRunning())
        return;
    if (IsPlaying())
        RetirePlayer();
    libvlc_media_list_player_stop(listPlayer_.get());
}

int VlcMediaPlayer::ItemCount() const { return static_cast<int>(items_.size()); }

bool VlcMediaPlayer::IsPlaying() const { return InputState() != kInputNone; }

void VlcMediaPlayer::ClearItems()
{
    Stop();
    if (!LibVlcRunning())
        return; // nothing was ever added
    ListLock lock(list_.get());
    while (!items_.empty()) {
        Checked("cannot empty the playlist",
                [&] { return libvlc_media_list_remove_index(list_.get(), static_cast<int>(items_.size() - 1)); });
        items_.pop_back();
    }
    firstNotStarted_ = 0;
}

int VlcMediaPlayer::InputState() const
{
    if (!LibVlcRunning())
        return kInputNone;
    switch (libvlc_media_player_get_state(player_.get())) {
    case libvlc_Opening:
        return kInputOpening;
    case libvlc_Buffering:
        return kInputBuffering;
    case libvlc_Playing:
        return kInputPlaying;
    case libvlc_Paused:
        return kInputPaused;
    default:
        // Right after a start libVLC still reports the state from before (nothing, stopped or
        // ended) until the new input reports; the input exists and will play.
        return libvlc_media_player_will_play(player_.get()) ? kInputOpening : kInputNone;
    }
}

double VlcMediaPlayer::Rate() const { return LibVlcRunning() ? libvlc_media_player_get_rate(player_.get()) : 1.0; }

void VlcMediaPlayer::SetRate(double rate)
{
    if (!std::isfinite(rate) || rate <= 0)
        throw MediaPlayerError("unsupported rate " + std::to_string(rate));
    StartLibVlc();
    Checked("cannot set the rate to " + std::to_string(rate),
            [&] { return libvlc_media_player_set_rate(player_.get(), static_cast<float>(rate)); });
}

void VlcMediaPlayer::SetVolume(int volume)
{
    if (volume < 0 || volume > 200)
        throw MediaPlayerError("volume " + std::to_string(volume) + " is outside 0..200");
    volume_ = volume;
    ApplyAudio();
}

bool VlcMediaPlayer::Mute() const { return mute_; }

void VlcMediaPlayer::ToggleMute()
{
    mute_ = !mute_;
    ApplyAudio();
}

void VlcMediaPlayer::ApplyAudio()
{
    // With the volume in range, setting it fails only while there is no audio output. The
    // timer tries again until one exists; outputs created later inherit what it accepted.
    // Before libVLC runs there is nothing to set: StartLibVlc() applies it.
    if (!LibVlcRunning())
        return;
    if (libvlc_audio_set_volume(player_.get(), volume_) != 0) {
        audioRetry_.start();
        return;
    }
    audioRetry_.stop();
    libvlc_audio_set_mute(player_.get(), mute_);
}

void VlcMediaPlayer::SetAspectRatio(const std::string& ratio)
{
    // libVLC ignores a ratio it cannot read; say so instead.
    static const std::regex kRatio("[1-9][0-9]{0,5}:[1-9][0-9]{0,5}");
    if (!ratio.empty() && !std::regex_match(ratio, kRatio))
        throw MediaPlayerError("unsupported aspect ratio \"" + ratio + "\"");
    // NewPlayer() applies it to every media player made from now on.
    aspectRatio_ = ratio;
    if (LibVlcRunning())
        libvlc_video_set_aspect_ratio(player_.get(), ratio.empty() ? nullptr : ratio.c_str());
}

std::optional<VlcMediaPlayer::AudioOutputState> VlcMediaPlayer::AudioOutput() const
{
    if (!LibVlcRunning())
        return std::nullopt;
    const int volume = libvlc_audio_get_volume(player_.get());
    const int mute = libvlc_audio_get_mute(player_.get());
    if (volume < 0 || mute < 0)
        return std::nullopt;
    return AudioOutputState{volume, mute != 0};
}

std::string VlcMediaPlayer::AspectRatio() const
{
    if (!LibVlcRunning())
        return aspectRatio_;
    char* ratio = libvlc_video_get_aspect_ratio(player_.get());
    const std::string text = ratio ? ratio : "";
    libvlc_free(ratio);
    return text;
}

bool VlcMediaPlayer::Fullscreen() const { return surface_ && surface_->parentWidget() == fullscreen_.get(); }

void VlcMediaPlayer::ToggleFullscreen()
{
    if (!surface_)
        throw MediaPlayerError(kNoVideo);
    // The surface keeps its native window while it moves, so playback goes on undisturbed.
    if (Fullscreen()) {
        video_->Hold(*surface_);
        fullscreen_->hide();
    } else {
        if (const QScreen* screen = video_->screen())
            fullscreen_->setGeometry(screen->geometry());
        fullscreen_->Hold(*surface_);
        fullscreen_->showFullScreen();
        fullscreen_->raise();
        fullscreen_->activateWindow();
    }
    surface_->show();
}

void VlcMediaPlayer::SetVisible(bool visible)
{
    if (!video_)
        throw MediaPlayerError(kNoVideo);
    video_->setVisible(visible);
}

void VlcMediaPlayer::OnLibVlcEvent(const libvlc_event_t* event, void* self)
{
    // On a libVLC thread: only post. The item is looked up when the event is handled; by then it
    // is the one the player holds unless a newer start has come, whose own event follows.
    auto* owner = static_cast<VlcMediaPlayer*>(self);
    const int type = event->type;
    // libVLC reports every change of the number of video outputs, the last one's end included.
    const bool videoOpened = type == libvlc_MediaPlayerVout && event->u.media_player_vout.new_count > 0;
    QMetaObject::invokeMethod(
        &owner->events_,
        [owner, type, videoOpened] {
            if (type == libvlc_MediaPlayerEncounteredError)
                owner->SkipFailedItem();
            else if (type == libvlc_MediaPlayerOpening)
                owner->reported_ = {};
            else if (type == libvlc_MediaPlayerPlaying)
                owner->ReportOnce(owner->reported_.playing, &MediaPlayerEvents::ItemPlaying);
            else if (videoOpened)
                owner->ReportOnce(owner->reported_.video, &MediaPlayerEvents::VideoShown);
        },
        Qt::QueuedConnection);
}

void VlcMediaPlayer::ReportOnce(bool& reported, void (MediaPlayerEvents::*signal)(int))
{
    // libVLC says "playing" again after each pause, and may open video outputs more than once.
    const int item = CurrentItem();
    if (reported || item < 0)
        return;
    reported = true;
    emit(events.*signal)(item);
}

void VlcMediaPlayer::SkipFailedItem()
{
    // libVLC's list player stops at an item that fails. Go on with the next one unless a Stop
    // or another start has come since.
    const libvlc_state_t state = libvlc_media_player_get_state(player_.get());
    if (state == libvlc_Ended || state == libvlc_Error)
        libvlc_media_list_player_next(listPlayer_.get()); // after the last item: stays ended
}

void VlcMediaPlayer::OnVideoWidgetDestroyed()
{
    if (LibVlcRunning())
        libvlc_media_list_player_stop(listPlayer_.get());
    JoinRetired(true); // no stopping player may draw into the window that goes
    if (Fullscreen()) {
        delete surface_;
        fullscreen_->hide();
    }
    surface_ = nullptr;
    video_ = nullptr;
}

size_t VlcMediaPlayer::PositionOf(int id) const
{
    const auto item = std::find_if(items_.begin(), items_.end(), [id](const Item& i) { return i.id == id; });
    if (item == items_.end())
        throw MediaPlayerError("no playlist item " + std::to_string(id));
    return static_cast<size_t>(item - items_.begin());
}

void VlcMediaPlayer::AttachVideo()
{
    if (!surface_)
        throw MediaPlayerError(kNoVideo);
    // Setting a window also overrides --vout, so only where there is one.
    if (OnX11())
        libvlc_media_player_set_xwindow(player_.get(), static_cast<uint32_t>(surface_->winId()));
}

} // namespace lodgeview

#include "roomcheck/Probes.h"

#include <vlc/vlc.h>

#include <unistd.h>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace lodgeview::roomcheck {
namespace {

// Pictures are converted to this size and chroma, as a video output would, and thrown away.
constexpr unsigned kWidth = 64, kHeight = 48;

// What libVLC's decoder threads report, read by the waiting thread.
struct Decoded {
    std::mutex lock;
    std::condition_variable changed;
    bool picture = false;
    bool sound = false;
    bool over = false; // ended or failed
    std::vector<std::uint8_t> frame = std::vector<std::uint8_t>(kWidth * kHeight * 4);

    void Set(bool Decoded::*what)
    {
        {
            const std::lock_guard<std::mutex> hold(lock);
            this->*what = true;
        }
        changed.notify_all();
    }
};

void* LockFrame(void* opaque, void** planes)
{
    *planes = static_cast<Decoded*>(opaque)->frame.data();
    return nullptr;
}

void ShowFrame(void* opaque, void*) { static_cast<Decoded*>(opaque)->Set(&Decoded::picture); }

void PlaySound(void* opaque, const void*, unsigned, std::int64_t) { static_cast<Decoded*>(opaque)->Set(&Decoded::sound); }

void Over(const libvlc_event_t*, void* opaque) { static_cast<Decoded*>(opaque)->Set(&Decoded::over); }

template <typename T, void (*Release)(T*)>
using Owned = std::unique_ptr<T, std::integral_constant<decltype(Release), Release>>;

} // namespace

CheckResult CheckMediaDecoding(const std::string& clip, std::chrono::milliseconds limit)
{
    const auto start = std::chrono::steady_clock::now();
    if (::access(clip.c_str(), R_OK) != 0)
        return {false, clip + " is missing: reinstall the package"};
    // The clip is local: with libVLC's default cache of a second, stopping waited about 750 ms.
    const char* const args[] = {"--quiet", "--file-caching=100"};
    const Owned<libvlc_instance_t, libvlc_release> vlc(libvlc_new(2, args));
    // No libvlc_errmsg here: a failed libvlc_new has already dropped the thread variable that
    // holds libVLC's message, and reading it would read whatever another library keeps there.
    if (!vlc)
        return {false, "libVLC does not start (sudo apt install --reinstall libvlc5 vlc-plugin-base)"};
    const Owned<libvlc_media_t, libvlc_media_release> media(libvlc_media_new_path(vlc.get(), clip.c_str()));
    const Owned<libvlc_media_player_t, libvlc_media_player_release> player(media ? libvlc_media_player_new_from_media(media.get())
                                                                                 : nullptr);
    if (!player)
        return {false, "libVLC cannot take " + clip};
    Decoded decoded;
    libvlc_video_set_callbacks(player.get(), LockFrame, nullptr, ShowFrame, &decoded);
    libvlc_video_set_format(player.get(), "RV32", kWidth, kHeight, kWidth * 4);
    libvlc_audio_set_callbacks(player.get(), PlaySound, nullptr, nullptr, nullptr, nullptr, &decoded);
    libvlc_audio_set_format(player.get(), "S16N", 44100, 1);
    libvlc_event_manager_t* events = libvlc_media_player_event_manager(player.get());
    libvlc_event_attach(events, libvlc_MediaPlayerEndReached, Over, &decoded);
    libvlc_event_attach(events, libvlc_MediaPlayerEncounteredError, Over, &decoded);

    bool picture = false, sound = false, over = false;
    if (libvlc_media_player_play(player.get()) == 0) {
        std::unique_lock<std::mutex> hold(decoded.lock);
        decoded.changed.wait_until(hold, start + limit, [&] { return (decoded.picture && decoded.sound) || decoded.over; });
        picture = decoded.picture;
        sound = decoded.sound;
        over = decoded.over;
    }
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    // Stopping joins libVLC's threads: no callback runs once it returns.
    libvlc_media_player_stop(player.get());
    if (picture && sound)
        return {true, "pictures and sound of " + clip + " decoded in " + std::to_string(took.count()) + " ms"};
    const std::string lacking = !picture && !sound ? "neither pictures nor sound" : !picture ? "no pictures" : "no sound";
    const std::string when = over ? "before libVLC gave up" : "within " + std::to_string(limit.count()) + " ms";
    return {false, lacking + " decoded from " + clip + " " + when +
                       ": the media player's plug-ins (sudo apt install --reinstall vlc-plugin-base)"};
}

} // namespace lodgeview::roomcheck

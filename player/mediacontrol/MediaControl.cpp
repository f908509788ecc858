#include "player/mediacontrol/MediaControl.h"

#include "platform/HandlerGuard.h"
#include "platform/Trace.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <stdexcept>

namespace lodgeview {
namespace {

using namespace std::chrono_literals;

constexpr double kSlowestRate = 0.25, kFastestRate = 4.0;
constexpr double kJumpShare = 0.05; // Back and Next move by 5 % of the movie

// Half to even, as the player's time texts and slider moves round.
std::int64_t RoundHalfEven(double value) { return static_cast<std::int64_t>(std::nearbyint(value)); }

bool PlayingOrPaused(int state) { return state == kInputPlaying || state == kInputPaused; }

// The server's position: a decimal fraction of the movie. Anything else (empty, not a number,
// outside 0..1) is not a position.
std::optional<double> ParseFraction(const std::string& text)
{
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || !(value >= 0 && value <= 1))
        return std::nullopt;
    return value;
}

// value with at most `decimals` decimals and no needless zeros: 0.25, 0.5, 1, 2.
std::string ShortDecimal(double value, int decimals)
{
    char text[64];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    std::string out(text, error == std::errc() ? end : text);
    if (out.find('.') != std::string::npos) {
        out.erase(out.find_last_not_of('0') + 1);
        if (out.back() == '.')
            out.pop_back();
    }
    return out;
}

// Sets a flag for the lifetime of the scope, so that every way out clears it.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
};

// The view of a panel without a form.
class NoView final : public MediaControlView {
public:
    void ShowPlayButton(bool) override {}
    void ShowMuteButton(bool) override {}
    void SetPlayTimeText(const std::string&) override {}
    void SetTotalTimeText(const std::string&) override {}
    void SetSeekSlider(std::int64_t, std::int64_t, std::int64_t) override {}
    void SetSeekEnabled(bool) override {}
    void SetVolumeSlider(int) override {}
    void SetRatioHint(const std::string&) override {}
    void SetNoticeText(const std::string&) override {}
    void ShowVideoMessage(bool, const std::string&) override {}
    void HideVideoMessage() override {}
};

} // namespace

MediaControl::MediaControl(const TDM& settings, PlaybackState& playback, MediaPlayer& vlc, Clock& clock, HttpClient& http)
    : settings_(settings), playback_(playback), vlc_(vlc), http_(http)
{
    playTimer_ = clock.NewTimer(1000ms, [this] { PlayTimerTimer(); });
    messageTimer_ = clock.NewTimer(3000ms, [this] { MessageTimerTimer(); });
    noticeTimer_ = clock.NewTimer(10000ms, [this] { NoticeTimerTimer(); });
    playTimer_->Start();
    noticeTimer_->Start();
}

MediaControl::~MediaControl() = default;

void MediaControl::SetView(MediaControlView* view)
{
    view_ = view;
    View().SetSeekSlider(seekMaximum_, seekPosition_, seekPageStep_);
    View().SetVolumeSlider(volume_);
}

MediaControlView& MediaControl::View()
{
    static NoView none;
    return view_ ? *view_ : none;
}

ServiceClient MediaControl::Client() const { return ServiceClient({settings_.ServerHost, settings_.PortSuffix}, http_); }

bool MediaControl::MovieLoaded() const { return MovieActive && vlc_.ItemCount() > 0; }

void MediaControl::PlayPause()
{
    if (!MovieLoaded())
        return;
    const int state = vlc_.InputState();
    if (state == kInputNone) {
        View().ShowPlayButton(true);
    } else if (PlayingOrPaused(state)) {
        vlc_.TogglePause();
        View().ShowPlayButton(state == kInputPaused);
    }
}

void MediaControl::Stop()
{
    if (!MovieLoaded() || vlc_.InputState() == kInputNone)
        return;
    ++positionGeneration_;
    vlc_.Stop();
    ClearPlaylist();
    QueueReport("IF-VLC-04", "");
    View().ShowPlayButton(false);
}

std::optional<int> MediaControl::NavigableState() const
{
    if (!MovieLoaded())
        return std::nullopt;
    const int state = vlc_.InputState();
    if (NavigationLocked || !PlayingOrPaused(state))
        return std::nullopt;
    return state;
}

void MediaControl::Jump(JumpDirection direction)
{
    const std::optional<int> state = NavigableState();
    if (!state)
        return;
    const double step = static_cast<double>(seekMaximum_) * kJumpShare;
    const double target =
        direction == JumpDirection::Back ? static_cast<double>(seekPosition_) - step : static_cast<double>(seekPosition_) + step;
    if (target < 0)
        return;
    MoveSeekSlider(RoundHalfEven(target));
    if (*state == kInputPlaying) {
        FlagScope busy(Busy);
        RunSeekExchange(false);
    }
}

void MediaControl::ChangeRate(RateChange change)
{
    if (!NavigableState())
        return;
    const double rate = vlc_.Rate();
    const bool slower = change == RateChange::Slower;
    if (slower ? rate <= kSlowestRate : rate >= kFastestRate)
        return;
    vlc_.SetRate(slower ? rate / 2 : rate * 2);
    ShowVideoMessage(ShortDecimal(vlc_.Rate(), 2) + " 배속");
}

void MediaControl::ToggleMute()
{
    if (!PlayingOrPaused(vlc_.InputState()))
        return;
    View().ShowMuteButton(!vlc_.Mute());
    vlc_.ToggleMute();
}

void MediaControl::NextAspectRatio()
{
    const auto count = static_cast<int>(settings_.RatioList.size());
    if (playback_.RatioIndex < 0 || count == 0 || !PlayingOrPaused(vlc_.InputState()))
        return;
    const int next = playback_.RatioIndex + 1 < count ? playback_.RatioIndex + 1 : 0;
    const std::string& ratio = settings_.RatioList[static_cast<std::size_t>(next)];
    vlc_.SetAspectRatio(ratio);
    playback_.RatioIndex = next;
    View().SetRatioHint(ratio);
}

void MediaControl::BeginScrub()
{
    if (vlc_.InputState() == kInputPlaying)
        playTimer_->Stop();
}

void MediaControl::EndScrub(std::optional<double> fraction)
{
    // The press stopped the poll; every release starts it again, whatever else it does, so a
    // release that seeks nothing (another button, the player no longer playing) cannot leave
    // the elapsed time frozen.
    struct RestartPoll {
        ClockTimer& timer;
        ~RestartPoll() { timer.Start(); }
    } restart{*playTimer_};
    if (!fraction || vlc_.InputState() != kInputPlaying)
        return;
    FlagScope busy(Busy);
    MoveSeekSlider(RoundHalfEven(static_cast<double>(seekMaximum_) * *fraction));
    RunSeekExchange(true);
}

void MediaControl::ScrubTo(std::int64_t position) { seekPosition_ = std::clamp<std::int64_t>(position, 0, seekMaximum_); }

void MediaControl::SetPlayState(int code)
{
    if (code == kInputNone) {
        View().ShowPlayButton(false);
    } else if (code == kInputPlaying) {
        if (vlc_.InputState() == kInputPaused)
            vlc_.TogglePause();
        View().ShowPlayButton(true);
    } else if (code == kInputPaused) {
        // Only a playing item is paused: toggling a paused one would resume it under the Play
        // picture.
        if (vlc_.InputState() == kInputPlaying)
            vlc_.TogglePause();
        View().ShowPlayButton(false);
    }
}

void MediaControl::SetTotalTime(const std::string& text)
{
    const std::int64_t maximum = TimeTextToMs(text);
    ++positionGeneration_;
    seekMaximum_ = std::max<std::int64_t>(maximum, 0);
    seekPosition_ = 0;
    seekPageStep_ = std::max<std::int64_t>(seekMaximum_ / 100, 1);
    View().SetSeekSlider(seekMaximum_, seekPosition_, seekPageStep_);
    View().SetTotalTimeText(text);
}

void MediaControl::SetPlayTime(const std::string& text)
{
    ShowPlayTime(text);
    ++positionGeneration_;
}

void MediaControl::ShowPlayTime(const std::string& text)
{
    const std::int64_t position = TimeTextToMs(text);
    playTimeText_ = text;
    View().SetPlayTimeText(text);
    MoveSeekSlider(position);
}

std::int64_t MediaControl::GetPosition() const { return seekPosition_; }

void MediaControl::SeekTo(std::int64_t ms)
{
    const int state = vlc_.InputState();
    if (state == kInputPlaying) {
        FlagScope busy(Busy);
        // The last millisecond still has a stream behind it; the end itself has none.
        MoveSeekSlider(ms > seekMaximum_ ? seekMaximum_ - 1 : ms);
        RunSeekExchange(false);
    } else if (state == kInputPaused) {
        MoveSeekSlider(ms);
    }
}

void MediaControl::SetVolume(int volume)
{
    volume = std::clamp(volume, 0, 200);
    if (volume == volume_)
        return;
    volume_ = volume;
    View().SetVolumeSlider(volume_);
    vlc_.SetVolume(volume_);
    View().ShowMuteButton(vlc_.Mute());
}

int MediaControl::GetVolume() const { return volume_; }

void MediaControl::SetSeekEnabled(bool enabled)
{
    seekEnabled_ = enabled;
    View().SetSeekEnabled(enabled);
}

bool MediaControl::SeekEnabled() const { return seekEnabled_; }

void MediaControl::ShowVideoMessage(const std::string& text)
{
    messageTimer_->Stop();
    View().ShowVideoMessage(!FullScreen, "[" + text + "]");
    messageTimer_->Start();
}

void MediaControl::ClearPlaylist() { vlc_.ClearItems(); }

const std::string& MediaControl::PlayTimeText() const { return playTimeText_; }

std::size_t MediaControl::PendingReports() const { return worker_.Pending(); }

void MediaControl::MoveSeekSlider(std::int64_t position)
{
    seekPosition_ = std::clamp<std::int64_t>(position, 0, seekMaximum_);
    View().SetSeekSlider(seekMaximum_, seekPosition_, seekPageStep_);
}

void MediaControl::RunSeekExchange(bool withMac)
{
    // A slider without a length (no total time yet) names no place in the movie.
    if (seekMaximum_ <= 0)
        return;
    ++positionGeneration_;
    Guarded("seek exchange", [&] {
        if (!Client().MediaNotice("IF-VLC-07", "").Succeeded())
            return;
        vlc_.Stop();
        ClearPlaylist();
        std::string url = playback_.LastMovieUrl +
                          "&POS=" + SeekFraction(static_cast<double>(seekPosition_) / static_cast<double>(seekMaximum_));
        if (withMac)
            url += "&MAC=" + GetMacText();
        vlc_.PlayItem(vlc_.Add(url, playback_.LastMovieOptions));
    });
}

void MediaControl::QueueReport(const std::string& command, const std::string& param)
{
    // The job gets copies: the settings stay with the user-interface thread. Its client aborts
    // on the worker's stop flag, so that the panel's end never waits for a slow server.
    worker_.Post(
        [server = ServerAddress{settings_.ServerHost, settings_.PortSuffix}, command, param](const std::atomic<bool>& stopping) {
            CurlHttpClient http({}, &stopping);
            ServiceClient(server, http).MediaNotice(command, param);
        });
}

void MediaControl::PlayTimerTimer()
{
    // The poll runs on the worker, as the Stop report does: it comes every second, so a server
    // that accepts and never answers would otherwise hold the user-interface thread for one
    // time-out after another. One poll at a time; its answer is dropped when the position
    // started anew after it was asked (a seek, Stop, another movie), since it tells the position
    // of what played before: a late answer must not set the next movie's elapsed time.
    Guarded("PlayTimer", [this] {
        if (Busy || pollPending_ || vlc_.InputState() != kInputPlaying)
            return;
        pollPending_ = true;
        worker_.Post([this, worker = &worker_, server = ServerAddress{settings_.ServerHost, settings_.PortSuffix},
                      mac = GetMacText(), generation = positionGeneration_](const std::atomic<bool>& stopping) {
            std::optional<double> at;
            try {
                CurlHttpClient http({}, &stopping);
                const ServiceReply reply = ServiceClient(server, http).MediaNotice("IF-VLC-30", mac);
                if (reply.Succeeded())
                    at = ParseFraction(reply.Result("POS"));
            } catch (const std::exception& e) {
                Trace(std::string("position poll: ") + e.what());
            }
            worker->PostResult([this, at, generation] {
                pollPending_ = false;
                Guarded("PlayTimer", [&] {
                    if (at && generation == positionGeneration_ && !Busy)
                        ShowPlayTime(MsToTimeText(RoundHalfEven(static_cast<double>(seekMaximum_) * *at)));
                });
            });
        });
    });
}

void MediaControl::MessageTimerTimer()
{
    messageTimer_->Stop();
    Guarded("MessageTimer", [this] { View().HideVideoMessage(); });
}

void MediaControl::NoticeTimerTimer()
{
    const auto count = static_cast<int>(settings_.NoticeList.size());
    if (noticeIndex_ < 0 || count == 0)
        return;
    noticeIndex_ = noticeIndex_ + 1 < count ? noticeIndex_ + 1 : 0;
    // A pair, not a structured binding: lambdas capture bindings only from C++20 on (clang).
    const auto& notice = settings_.NoticeList[static_cast<std::size_t>(noticeIndex_)];
    Guarded("NoticeTimer", [&] { View().SetNoticeText("[" + notice.first + "] " + notice.second); });
}

} // namespace lodgeview

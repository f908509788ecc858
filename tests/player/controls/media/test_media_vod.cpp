// VlcMediaPlayer with the substitute VOD server: the addresses IF-SCS-14 hands out play, the
// advertisement before the movie, each from the position its "&POS=" asks for.
#include "player/controls/media/VlcMediaPlayer.h"

#include "SpinEventLoop.h"
#include "SampleVodServer.h"
#include "player/service/ServiceExchange.h"

#include <gtest/gtest.h>

namespace lodgeview {
namespace {

TEST(VlcMediaPlayerWithVodServer, AdvertisementThenMovieFromTheServersAddresses)
{
    // Declared first, so it is destroyed last: the server outlives the player that streams from
    // it.
    test::SampleVodServer server;

    CurlHttpClient http;
    // The reply is checked for success before either address is read, so a failed request stops
    // the test before anything plays.
    const ServiceReply reply = ServiceClient({"127.0.0.1", server.portSuffix()}, http)
                                   .ServiceRequest("IF-SCS-14", PlayRecord({{"TP_VIEW", "20"},
                                                                            {"NO_ROOM", "100"},
                                                                            {"ID_MAC", "52:54:00:12:34:5F"},
                                                                            {"NO_HDD_SERIAL", "00000000"},
                                                                            {"ID_EQUIP", "1"},
                                                                            {"ID_MOVIE", "M1001"}}));
    ASSERT_TRUE(reply.Succeeded());
    const std::string ad = reply.Result("URL_ADV_MOVIE"), movie = reply.Result("URL_MOVIE");
    ASSERT_FALSE(ad.empty());

    VlcMediaPlayer player({"--aout=adummy", "--vout=dummy", "--quiet"});
    // The options mix spellings with and without a leading colon; libVLC reads http-caching in
    // milliseconds, so 300 keeps buffering short.
    const std::vector<std::string> itemOptions = {":vout-filter=deinterlace", ":deinterlace-mode=linear", "http-caching=300"};
    // The last second of the advertisement, then the movie from 90 %.
    const int adId = player.Add(ad + "&POS=0.8", itemOptions);
    const int movieId = player.Add(movie + "&POS=0.9", itemOptions);
    // Only the advertisement is asked for; the movie, added after it, has to follow by itself when
    // the advertisement ends.
    player.PlayItem(adId);
    EXPECT_TRUE(test::SpinUntil([&] { return player.CurrentItem() == adId && player.InputState() == kInputPlaying; },
                                std::chrono::seconds(10)));
    // Each wait allows up to 10 s.
    EXPECT_TRUE(test::SpinUntil([&] { return player.CurrentItem() == movieId && player.InputState() == kInputPlaying; },
                                std::chrono::seconds(10)));
    player.Stop();
    // Stop leaves no input behind as soon as it returns, so no waiting is needed here.
    EXPECT_EQ(player.InputState(), kInputNone);
}

} // namespace
} // namespace lodgeview

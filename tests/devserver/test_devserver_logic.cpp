// The substitute VOD server's logic without HTTP: catalogue reading, clip cutting, position
// tracking, fault and command-line settings, log lines.
#include "devserver/Catalogue.h"
#include "devserver/Faults.h"
#include "devserver/Options.h"
#include "devserver/RequestLog.h"
#include "devserver/Terminals.h"
#include "devserver/TsClip.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>

namespace lodgeview::devserver {
namespace {

// Folder of test media, fixed when the tests are built; movie.ts must be there and no-such.ts must
// not.
const std::string kMedia = LODGEVIEW_DEVSERVER_MEDIA;

TEST(Catalogue, DefaultOffersEveryKindOfTitle)
{
    const Catalogue c = Catalogue::Default();
    EXPECT_EQ(c.site, "한빛모텔");
    EXPECT_GT(c.connectCount, 0);
    // Takes any predicate and captures the catalogue by reference, so each check below passes when
    // at least one title satisfies it.
    auto any = [&](auto pred) { return std::any_of(c.titles.begin(), c.titles.end(), pred); };
    EXPECT_TRUE(any([](const Title& t) { return !t.IsPaid() && t.ppv == "N"; })) << "free";
    EXPECT_TRUE(any([](const Title& t) { return t.IsPaid() && !t.IsAdult(); })) << "paid";
    // The ppv flag and the price are checked separately, so the default catalogue must keep a
    // title whose flag says pay-per-view while its price is 0.
    EXPECT_TRUE(any([](const Title& t) { return t.ppv == "Y" && t.price == 0; })) << "IS_PPV Y at price 0";
    EXPECT_TRUE(any([](const Title& t) { return !t.ad.empty(); })) << "with an advertisement";
    EXPECT_TRUE(any([](const Title& t) { return t.rating == "X"; }));
    EXPECT_TRUE(any([](const Title& t) { return t.rating == "Y"; }));
    EXPECT_TRUE(any([](const Title& t) { return t.preview == "Y" && !t.previewMs.empty(); })) << "preview";
    ASSERT_NE(c.Find("M2001"), nullptr);
    EXPECT_EQ(c.Find("nope"), nullptr);
    // The vectors are compared whole, so Clips() must give these three names in exactly this
    // order.
    EXPECT_EQ(c.Clips(), (std::vector<std::string>{"movie.ts", "ad.ts", "preview.ts"}));
}

TEST(Catalogue, FileValuesAndDefaults)
{
    // Hyphens and underscores in ids are accepted; the first title leaves out every optional
    // attribute, so its fields show the defaults.
    const Catalogue c = Catalogue::FromXml(
        "<catalogue site='S' connect-count='9'><title id='a-1' name='이름' clip='m.ts'/>"
        "<title id='B_2' name='n' clip='m.ts' ad='x.ts' ppv='Y' price='1500' rating='Y' preview='Y' preview-ms='90000'/>"
        "</catalogue>");
    EXPECT_EQ(c.site, "S");
    EXPECT_EQ(c.connectCount, 9);
    ASSERT_EQ(c.titles.size(), 2u);
    const Title& plain = c.titles[0];
    EXPECT_EQ(plain.name, "이름");
    EXPECT_EQ(plain.ad, "");
    EXPECT_EQ(plain.ppv, "N");
    EXPECT_EQ(plain.price, 0);
    EXPECT_EQ(plain.rating, "G");
    EXPECT_EQ(plain.preview, "N");
    EXPECT_EQ(plain.previewMs, "");
    const Title& full = c.titles[1];
    // With ppv Y and price 1500 the title counts as paid, and rating Y makes it adult.
    EXPECT_TRUE(full.IsPaid());
    EXPECT_TRUE(full.IsAdult());
    // preview-ms is kept as the text read from the file, not as a number.
    EXPECT_EQ(full.previewMs, "90000");
}

TEST(Catalogue, RefusesWhatItCannotServe)
{
    // In order: not XML, wrong root, unknown root attribute, unknown element, no id, id with a
    // space, duplicate id, clip path leaving the folder, negative price, rating not a single
    // value, fractional preview-ms, unknown title attribute.
    const char* bad[] = {
        "not xml",
        "<titles/>",
        "<catalogue colour='red'/>",
        "<catalogue><film/></catalogue>",
        "<catalogue><title name='n' clip='m.ts'/></catalogue>",
        "<catalogue><title id='a b' name='n' clip='m.ts'/></catalogue>",
        "<catalogue><title id='a' name='n' clip='m.ts'/><title id='a' name='n' clip='m.ts'/></catalogue>",
        "<catalogue><title id='a' name='n' clip='../m.ts'/></catalogue>",
        "<catalogue><title id='a' name='n' clip='m.ts' price='-5'/></catalogue>",
        "<catalogue><title id='a' name='n' clip='m.ts' rating='X|Y'/></catalogue>",
        "<catalogue><title id='a' name='n' clip='m.ts' preview-ms='1.5'/></catalogue>",
        "<catalogue><title id='a' name='n' clip='m.ts' length='5'/></catalogue>",
    };
    for (const char* xml : bad)
        EXPECT_THROW(Catalogue::FromXml(xml), CatalogueError) << xml;
    // A missing file raises the same CatalogueError as bad content.
    EXPECT_THROW(Catalogue::FromFile("/no/such/catalogue.xml"), CatalogueError);
}

TEST(TsClip, CutsAtProgramTablesBeforeKeyFrames)
{
    const TsClip clip = TsClip::FromFile(kMedia + "/movie.ts");
    EXPECT_NEAR(clip.DurationSeconds(), 60.0, 0.1);
    const std::string& bytes = *clip.Bytes();
    // Fractions at or below 0 give offset 0, and 1 gives the clip's full size, so the ends need no
    // search.
    EXPECT_EQ(clip.CutOffset(0), 0u);
    EXPECT_EQ(clip.CutOffset(-1), 0u);
    EXPECT_EQ(clip.CutOffset(1), bytes.size());
    std::size_t previous = 0;
    for (double fraction : {0.1, 0.25, 0.5, 0.75, 0.99}) {
        const std::size_t at = clip.CutOffset(fraction);
        // A cut must land on a 188-byte packet boundary, or the stream handed out would start
        // mid-packet.
        ASSERT_EQ(at % TsClip::kPacketSize, 0u) << fraction;
        const auto* packet = reinterpret_cast<const std::uint8_t*>(bytes.data() + at);
        EXPECT_EQ(packet[0], 0x47);
        // The PID is the low 5 bits of byte 1 and all of byte 2; PID 0 marks the PAT, so a stream
        // started at the cut opens with its program tables.
        EXPECT_EQ((packet[1] & 0x1F) << 8 | packet[2], 0) << "a PAT at " << fraction;
        // The test picture has a constant bit rate, so byte share tracks time: for 0.5, the cut
        // must fall between 47% and 53% of the bytes.
        EXPECT_NEAR(double(at) / double(bytes.size()), fraction, 0.03) << "constant bit rate test picture";
        // Offsets must rise strictly with the fraction, so no two fractions share a cut.
        EXPECT_GT(at, previous);
        previous = at;
    }
}

TEST(TsClip, RefusesWhatIsNoVideoStream)
{
    // Four packets with correct 0x47 sync bytes, filled with 0xFF so each PID reads (0xFF & 0x1F)
    // << 8 | 0xFF = 0x1FFF, the null-packet PID; sync alone does not make a video stream.
    std::string noVideo(188 * 4, '\xFF');
    for (std::size_t at = 0; at < noVideo.size(); at += 188)
        noVideo[at] = 0x47;
    std::string lostSync = noVideo;
    // Offset 376 is the third packet's sync byte, so only that packet loses sync.
    lostSync[376] = 0;
    // Empty input, 187 bytes (one short of a packet), broken sync and no video must all be
    // refused.
    for (const std::string& bytes : {std::string(), std::string(187, '\x47'), lostSync, noVideo})
        EXPECT_THROW(TsClip{bytes}, ClipError) << bytes.size();
    EXPECT_THROW(TsClip::FromFile(kMedia + "/no-such.ts"), ClipError);
}

TEST(PlayTracker, AdvancesFromTheLastStartByWallClockTime)
{
    PlayTracker tracker;
    const auto t0 = PlayTracker::Clock::time_point{} + std::chrono::hours(1);
    // Position is empty until Start has been called for that terminal.
    EXPECT_FALSE(tracker.Position("AA", t0));
    tracker.Start("AA", 0.5, 60, t0);
    // Start at 0.5 of a 60 s clip, then 6 s later: 0.5 + 6 / 60 = 0.6.
    EXPECT_NEAR(*tracker.Position("AA", t0 + std::chrono::seconds(6)), 0.6, 1e-9);
    // 0.5 + 100 / 60 passes the end, and the position is held at 1.0.
    EXPECT_EQ(*tracker.Position("AA", t0 + std::chrono::seconds(100)), 1.0) << "stays at the end";
    EXPECT_FALSE(tracker.Position("BB", t0)) << "per terminal";
    tracker.Start("AA", 0.25, 60, t0 + std::chrono::seconds(10));
    // Restarted at 0.25 at t0 + 10 s and read at t0 + 13 s: 0.25 + 3 / 60 = 0.3, with the earlier
    // start ignored.
    EXPECT_NEAR(*tracker.Position("AA", t0 + std::chrono::seconds(13)), 0.3, 1e-9) << "a new start replaces";
}

TEST(OrderBook, OrdersArePerTerminalAndTitle)
{
    OrderBook orders;
    EXPECT_FALSE(orders.Has("AA", "M1"));
    const std::string first = orders.Place("AA", "M1");
    // Placing the same terminal and title twice gives two different numbers, not the first one
    // again.
    EXPECT_NE(orders.Place("AA", "M1"), first) << "every purchase has its own number";
    EXPECT_TRUE(orders.Has("AA", "M1"));
    EXPECT_FALSE(orders.Has("BB", "M1"));
    EXPECT_FALSE(orders.Has("AA", "M2"));
}

TEST(Faults, SettingsFromTheCommandLineForm)
{
    // The kind comes first, then comma-separated key=value settings.
    const Fault delay = ParseFault("delay,ms=250,match=IF-SCS-14,count=2");
    EXPECT_EQ(delay.kind, FaultKind::Delay);
    EXPECT_EQ(delay.duration, std::chrono::milliseconds(250));
    EXPECT_EQ(delay.match, "IF-SCS-14");
    EXPECT_EQ(delay.count, 2);
    // Without ms, refuse takes a duration of 3000 ms.
    EXPECT_EQ(ParseFault("refuse").duration, std::chrono::milliseconds(3000));
    EXPECT_EQ(ParseFault("http-error,status=404").status, 404);
    EXPECT_EQ(ParseFault("no-success,code=E1").code, "E1");
    // FaultJson writes the name first, then the given settings, and escapes a quote inside a text
    // value.
    EXPECT_EQ(FaultJson(ParseFault("no-success,code=E\"1")), "{\"name\":\"no-success\",\"code\":\"E\\\"1\"}");
    EXPECT_EQ(FaultJson(ParseFault("slow,rate=1000,match=/ZUVU_SCS/adv/")),
              "{\"name\":\"slow\",\"rate\":1000,\"match\":\"/ZUVU_SCS/adv/\"}");

    // Refused are: empty text, unknown kind, negative ms, a key without a value, match on refuse,
    // status 200, count 0, an unknown key and rate 0.
    for (const char* bad : {"", "explode", "delay,ms=-1", "delay,ms", "refuse,match=x", "http-error,status=200",
                            "cut-short,count=0", "broken-xml,colour=red", "slow,rate=0"})
        EXPECT_THROW(ParseFault(bad), std::invalid_argument) << bad;
}

TEST(FaultSwitch, MatchesByCommandOrPathAndCountsDown)
{
    FaultSwitch faults;
    faults.Set(ParseFault("broken-xml,match=IF-SCS-14,count=2"));
    faults.Set(ParseFault("delay,match=/media/"));
    // A fault applies when its match equals the command or is found in the path; here neither
    // matches.
    EXPECT_TRUE(faults.Take("IF-SCS-17", "/ZUVU_SCS/pcs.do").empty());
    EXPECT_EQ(faults.Take("", "/media/movie.ts").size(), 1u);
    EXPECT_EQ(faults.Take("IF-SCS-14", "/ZUVU_SCS/pcs.do").size(), 1u);
    EXPECT_EQ(faults.Take("IF-SCS-14", "/ZUVU_SCS/pcs.do").size(), 1u);
    // count=2 allows two takes; the third finds the fault used up.
    EXPECT_TRUE(faults.Take("IF-SCS-14", "/ZUVU_SCS/pcs.do").empty()) << "used up";
    faults.Set(ParseFault("delay,ms=5"));
    // The new delay replaces the earlier one, and the used-up broken-xml is no longer listed,
    // which leaves one.
    ASSERT_EQ(faults.Active().size(), 1u) << "one switch per kind";
    EXPECT_EQ(faults.Active()[0].duration, std::chrono::milliseconds(5));
    faults.Clear();
    EXPECT_TRUE(faults.Active().empty());
}

TEST(CommandLine, OptionsAndTheirErrors)
{
    const CommandLine line =
        ParseCommandLine({"--port=0", "--host", "127.0.0.2", "--media", "/m", "--catalogue=c.xml", "--connect-count", "7",
                          "--log", "l.jsonl", "--fault", "delay,ms=5", "--fault", "cut-short", "--announce", "9000",
                          "--announce-interval=250", "--autoplay", "M1002,delay=4000"});
    const ServerOptions& o = line.options;
    EXPECT_EQ(o.port, 0);
    EXPECT_EQ(o.host, "127.0.0.2");
    EXPECT_EQ(o.mediaFolder, "/m");
    EXPECT_EQ(o.catalogueFile, "c.xml");
    EXPECT_EQ(o.connectCount, 7);
    EXPECT_EQ(o.logFile, "l.jsonl");
    EXPECT_EQ(o.faults.size(), 2u);
    ASSERT_TRUE(o.announce);
    // An --announce given only a port sends to 127.0.0.1.
    EXPECT_EQ(o.announce->host, "127.0.0.1");
    EXPECT_EQ(o.announce->port, 9000);
    EXPECT_EQ(o.announce->interval, std::chrono::milliseconds(250));
    ASSERT_TRUE(o.autoplay);
    EXPECT_EQ(o.autoplay->id, "M1002");
    EXPECT_EQ(o.autoplay->delay, std::chrono::milliseconds(4000));
    // Without delay=, autoplay waits 3000 ms.
    EXPECT_EQ(ParseCommandLine({"--autoplay=M1001"}).options.autoplay->delay, std::chrono::milliseconds(3000));
    const Autoplay soak = *ParseCommandLine({"--autoplay=M1001/M2001,every=6000,purchase=alternate"}).options.autoplay;
    // Titles are separated by "/".
    EXPECT_EQ(soak.Titles(), (std::vector<std::string>{"M1001", "M2001"}));
    EXPECT_EQ(soak.every, std::chrono::milliseconds(6000));
    EXPECT_EQ(soak.purchase, Autoplay::Purchase::Alternate);
    EXPECT_TRUE(ParseCommandLine({"-h"}).help);
    EXPECT_TRUE(ParseCommandLine({"--print-catalogue"}).printCatalogue);
    EXPECT_EQ(ParseCommandLine({}).options.port, 8080);

    const std::vector<std::vector<std::string>> bad = {
        {"--bogus"},
        {"--port"},
        {"--port", "70000"},
        {"--port", "x"},
        {"--fault", "nope"},
        {"--announce", "localhost:9"},
        {"--announce", "1.2.3.4:0"},
        {"--announce-interval", "100"},
        {"--autoplay", "M1002,delay=x"},
        {"--autoplay", "M1002,wait=5"},
        {"--autoplay", "M1002,4000"},
        {"--autoplay", "M1002,every=499"},
        {"--autoplay", "M1002,purchase=yes"},
    };
    for (const auto& args : bad)
        EXPECT_THROW(ParseCommandLine(args), std::invalid_argument) << args[0];
}

TEST(RequestLog, JsonLinesInOrderWithEscapedTexts)
{
    RequestLog log;
    LogEntry entry;
    entry.command = "IF-SCS-14";
    entry.record = "NM^한글\t\"q\"";
    entry.target = "/x?a=\xB0\xA1";
    entry.faults = {"delay"};
    log.Add(entry);
    log.Add(LogEntry{});
    const auto entries = log.Entries();
    ASSERT_EQ(entries.size(), 2u);
    // Sequence numbers start at 1.
    EXPECT_EQ(entries[0].seq, 1);
    // Entries(1) leaves out the first entry, so one of the two remains.
    EXPECT_EQ(log.Entries(1).size(), 1u);
    const std::string json = RequestLog::Json(entries[0]);
    EXPECT_NE(json.find("\"record\":\"NM^한글\\u0009\\\"q\\\"\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"target\":\"/x?a=\\u00b0\\u00a1\""), std::string::npos) << "bytes that are not UTF-8";
    EXPECT_NE(json.find("\"faults\":[\"delay\"]"), std::string::npos);
    // An entry without a command has no record field at all.
    EXPECT_EQ(RequestLog::Json(entries[1]).find("\"record\""), std::string::npos) << "record only for commands";
    log.Clear();
    EXPECT_TRUE(log.Entries().empty());
}

} // namespace
} // namespace lodgeview::devserver

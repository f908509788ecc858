// The download worker against the substitute server: what it reports, what becomes live, and
// what it leaves when files fail or it is stopped.
#include "AdSyncFixture.h"
#include "LoopbackHttpServer.h"
#include "SpinEventLoop.h"

#include "adsync/LocalSync.h"
#include "adsync/SyncJob.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <tuple>

namespace lodgeview::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ::testing::ElementsAre;
using Progress = std::pair<int, int>;

class SyncJobTest : public AdSyncTest {
protected:
    SyncJobTest() : job_(Folder(), TestLimits()) { Watch(job_); }

    void Watch(SyncJob& job)
    {
        QObject::connect(&job, &SyncJob::SyncProgress, [this](int kind, int value) { progress_.emplace_back(kind, value); });
        QObject::connect(&job, &SyncJob::FileProgress, [this](const QString& name, int size, int written) {
            lastFile_ = {name.toStdString(), size, written};
        });
        QObject::connect(&job, &SyncJob::SyncDone, [this](bool live, bool complete) { done_ = {live, complete}; });
    }

    // Runs a sync of data to its end; the worker's SyncDone: whether the new set is live.
    bool Sync(const AdListData& data, SyncJob* job = nullptr)
    {
        done_.reset();
        progress_.clear();
        (job ? job : &job_)->Start(std::make_shared<const AdListData>(data));
        EXPECT_TRUE(SpinUntil([this] { return done_.has_value(); }, std::chrono::seconds(20)));
        return done_.value_or(std::make_pair(false, false)).first;
    }
    // Whether that sync was complete.
    bool Complete() const { return done_.value_or(std::make_pair(false, false)).second; }

    // Three MAIN files and two EVENT files, one in a sub-folder the overlay does not read.
    void FivePictures()
    {
        Picture("MAIN", "logo/first.png", "one");
        Picture("MAIN", "logo/second.png", "two!");
        Picture("MAIN", "slogo/third.png", "three");
        Picture("EVENT", "promo/a.jpg", "aa");
        Picture("EVENT", "promo/b.jpg", "bbb");
    }

    SyncJob job_;
    std::vector<Progress> progress_;
    std::tuple<std::string, int, int> lastFile_;
    std::optional<std::pair<bool, bool>> done_; // live, complete
};

TEST_F(SyncJobTest, TwoCategoriesOfThreeAndTwoFilesBecomeLiveWithTheirLogoSections)
{
    FivePictures();
    const AdListData data = ServerList();
    ASSERT_THAT(data.categoryOrder, ElementsAre("EVENT", "MAIN"));
    ASSERT_TRUE(Sync(data));
    EXPECT_TRUE(Complete());

    EXPECT_THAT(progress_,
                ElementsAre(Progress(0, 5), Progress(1, 1), Progress(1, 2), Progress(1, 3), Progress(1, 4), Progress(1, 5)));
    EXPECT_EQ(lastFile_, std::make_tuple(std::string("third.png"), 5, 5));
    EXPECT_THAT(Files(Live()), ElementsAre("logo/first.png", "logo/second.png", "promo/a.jpg", "promo/b.jpg", "slogo/third.png"));
    EXPECT_EQ(ReadFile(Live("promo/b.jpg")), "bbb");
    EXPECT_THAT(install_.Names(), ElementsAre("NGTV.INI", "adv"));

    WriteLogoSections(Folder(), data, Complete());
    const std::string logo = Live().string();
    EXPECT_EQ(ReadIniText(Ini(), "EVENT", "LOGO", ""),
              logo + "promo/a.jpg, 1, 0; " + logo + "promo/a.jpg, 5000, 255;" + logo + "promo/b.jpg, 5000, 255;");
    EXPECT_EQ(ReadIniText(Ini(), "MAIN", "LOGO", ""), logo + "logo/first.png, 1, 0; " + logo + "logo/first.png, 5000, 255;" +
                                                          logo + "logo/second.png, 5000, 255;" + logo +
                                                          "slogo/third.png, 5000, 255;");
    EXPECT_EQ(ReadIniText(Ini(), "LOGO_VER", "VER", ""), Field(data.resultFields, "VER"));
}

TEST_F(SyncJobTest, AFailedOrRefusedFileIsLeftOutAndTheRestGoesLive)
{
    FivePictures();
    AdListData data = ServerList();
    std::vector<OsdItem>& main = data.categories.at("MAIN");
    main[1]["NM_URL"] = Url("/ZUVU_SCS/adv/MAIN/logo/none.png");
    // Paths that would write outside the logo folder count as failed files.
    for (const char* path : {"..\\..\\..\\escaped.png", "logo\\..\\..\\escaped.png", "/tmp/escaped.png"}) {
        OsdItem evil = main[0];
        evil["NM_LOCALPATH"] = path;
        main.push_back(evil);
    }
    ASSERT_TRUE(Sync(data));
    EXPECT_FALSE(Complete());
    EXPECT_EQ(progress_.front(), Progress(0, 8));
    EXPECT_EQ(progress_.back(), Progress(1, 8));
    EXPECT_THAT(Files(install_.path()), ElementsAre("NGTV.INI", "adv/logo/logo/first.png", "adv/logo/promo/a.jpg",
                                                    "adv/logo/promo/b.jpg", "adv/logo/slogo/third.png"));
    EXPECT_FALSE(fs::exists(install_.path().parent_path() / "escaped.png"));
    EXPECT_FALSE(fs::exists("/tmp/escaped.png"));
}

TEST_F(SyncJobTest, WhenEveryFileFailsTheLiveSetStaysAsItWas)
{
    FivePictures();
    WriteFile(Live("logo/old.png"), "old");
    const AdListData data = ServerList();
    Server().SetFault(devserver::ParseFault("http-error,status=404,match=/ZUVU_SCS/adv/"));
    EXPECT_FALSE(Sync(data));
    EXPECT_EQ(progress_.back(), Progress(1, 5));
    EXPECT_THAT(Files(Live()), ElementsAre("logo/old.png"));
    EXPECT_TRUE(fs::exists(Staged()));
}

// What a stopped run left in adv_tmp may belong to another list or be an older version of a
// file: every sync fetches its files anew into an empty staging folder.
TEST_F(SyncJobTest, AnEarlierRunsStagedFilesAreNeverCounted)
{
    FivePictures();
    WriteFile(Staged("logo/first.png"), "an older first");
    WriteFile(Staged("logo/other.png"), "of another list");
    WriteFile(Staged("slogo/.third.png.part"), "th");
    ASSERT_TRUE(Sync(ServerList()));
    EXPECT_TRUE(Complete());
    EXPECT_EQ(Requests("/ZUVU_SCS/adv/MAIN/logo/first.png"), 1);
    EXPECT_EQ(ReadFile(Live("logo/first.png")), "one");
    EXPECT_THAT(Files(Live()), ElementsAre("logo/first.png", "logo/second.png", "promo/a.jpg", "promo/b.jpg", "slogo/third.png"));
}

// One file that fails for a connection reason is left out: the others are fetched and go live,
// at the cost of the failed file's own limit; the sync is not complete (its version is not
// recorded). With the server sound again the next sync is complete. EVENT's files come first;
// promo/b.jpg, the second, fails.
TEST_F(SyncJobTest, AFileFailingForAConnectionReasonIsLeftOutAndTheOthersGoLive)
{
    FivePictures();
    Picture("EVENT", "promo/b.jpg", std::string(20000, 'b'));
    const AdListData data = ServerList();
    LoopbackHttpServer closed;
    const std::string refused = "http://127.0.0.1" + closed.portSuffix() + "/b.jpg";
    closed.server().stop();
    const struct {
        const char* how;
        const char* fault;                     // on promo/b.jpg; "" for none
        std::function<void(AdListData&)> edit; // of the list
    } cases[] = {
        {"its host refuses", "", [&](AdListData& list) { list.categories.at("EVENT")[1]["NM_URL"] = refused; }},
        {"cut short", "cut-short", nullptr},
        {"stalled (below the stall limit)", "slow,rate=100", nullptr},
        {"late (above the stall limit, past its deadline)", "slow,rate=4000", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        fs::remove_all(install_.path() / "adv");
        WriteFile(Live("logo/old.png"), "old");
        AdListData list = data;
        if (c.edit)
            c.edit(list);
        if (*c.fault)
            Server().SetFault(devserver::ParseFault(std::string(c.fault) + ",match=/ZUVU_SCS/adv/EVENT/promo/b.jpg"));
        const auto begin = std::chrono::steady_clock::now();
        EXPECT_TRUE(Sync(list));
        EXPECT_LT(std::chrono::steady_clock::now() - begin, TestLimits().fileAllowance + 2s);
        EXPECT_FALSE(Complete());
        EXPECT_EQ(progress_.back(), Progress(1, 5)) << "every file was tried";
        EXPECT_THAT(Files(Live()), ElementsAre("logo/first.png", "logo/second.png", "promo/a.jpg", "slogo/third.png"));

        Server().ClearFaults();
        ASSERT_TRUE(Sync(data));
        EXPECT_TRUE(Complete());
        EXPECT_THAT(Files(Live()),
                    ElementsAre("logo/first.png", "logo/second.png", "promo/a.jpg", "promo/b.jpg", "slogo/third.png"));
    }
}

// However slowly the server sends, the sync ends at its limit: the files not fetched by then
// fail, and those fetched go live.
TEST_F(SyncJobTest, TheWholeSyncEndsWithinItsLimit)
{
    FivePictures();
    Picture("EVENT", "promo/b.jpg", std::string(100000, 'b'));
    HttpNetLimits limits = TestLimits();
    limits.fileAllowance = 60s;
    limits.syncTotal = 2s;
    SyncJob job(Folder(), limits);
    Watch(job);
    const AdListData data = ServerList();
    Server().SetFault(devserver::ParseFault("slow,rate=2000,match=/ZUVU_SCS/adv/EVENT/promo/b.jpg"));
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_TRUE(Sync(data, &job));
    EXPECT_LT(std::chrono::steady_clock::now() - begin, limits.syncTotal + 1500ms);
    EXPECT_FALSE(Complete());
    EXPECT_EQ(progress_.back(), Progress(1, 5));
    EXPECT_THAT(Files(Live()), ElementsAre("promo/a.jpg"));
    EXPECT_EQ(Requests("/ZUVU_SCS/adv/MAIN/"), 0);
}

TEST_F(SyncJobTest, AStopEndsTheJobAtOnceAndSwapsNothing)
{
    Picture("MAIN", "logo/big.png", std::string(1 << 20, 'b'));
    WriteFile(Live("logo/old.png"), "old");
    const AdListData data = ServerList();
    Server().SetFault(devserver::ParseFault("slow,rate=100000"));
    job_.Start(std::make_shared<const AdListData>(data));
    ASSERT_TRUE(SpinUntil([this] { return std::get<2>(lastFile_) > 0; }));

    const auto start = std::chrono::steady_clock::now();
    job_.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
    SpinUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_FALSE(done_.has_value());
    EXPECT_THAT(Files(Live()), ElementsAre("logo/old.png"));
    EXPECT_THAT(Files(Staged()), ::testing::IsEmpty());
}

} // namespace
} // namespace lodgeview::test

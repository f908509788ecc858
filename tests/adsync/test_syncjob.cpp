// The download worker against the substitute server: what it reports, what becomes live, and
// what it leaves when files fail or it is stopped.
#include "AdSyncFixture.h"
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
    SyncJobTest() : job_(Folder(), TestLimits())
    {
        QObject::connect(&job_, &SyncJob::SyncProgress, [this](int kind, int value) { progress_.emplace_back(kind, value); });
        QObject::connect(&job_, &SyncJob::FileProgress, [this](const QString& name, int size, int written) {
            lastFile_ = {name.toStdString(), size, written};
        });
        QObject::connect(&job_, &SyncJob::SyncDone, [this](bool live) { done_ = live; });
    }

    // Runs a sync of data to its end; the worker's SyncDone.
    bool Sync(const AdListData& data)
    {
        job_.Start(data);
        EXPECT_TRUE(SpinUntil([this] { return done_.has_value(); }, std::chrono::seconds(20)));
        return done_.value_or(false);
    }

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
    std::optional<bool> done_;
};

TEST_F(SyncJobTest, TwoCategoriesOfThreeAndTwoFilesBecomeLiveWithTheirLogoSections)
{
    FivePictures();
    const AdListData data = ServerList();
    ASSERT_THAT(data.categoryOrder, ElementsAre("EVENT", "MAIN"));
    ASSERT_TRUE(Sync(data));

    EXPECT_THAT(progress_, ElementsAre(Progress(0, 5), Progress(1, 1), Progress(1, 2), Progress(1, 3), Progress(1, 4),
                                       Progress(1, 5)));
    EXPECT_EQ(lastFile_, std::make_tuple(std::string("third.png"), 5, 5));
    EXPECT_THAT(Files(Live()), ElementsAre("logo/first.png", "logo/second.png", "promo/a.jpg", "promo/b.jpg", "slogo/third.png"));
    EXPECT_EQ(ReadFile(Live("promo/b.jpg")), "bbb");
    EXPECT_THAT(install_.Names(), ElementsAre("NGTV.INI", "adv"));

    WriteLogoSections(Folder(), data);
    const std::string logo = Live().string();
    EXPECT_EQ(ReadIniText(Ini(), "EVENT", "LOGO", ""),
              logo + "promo/a.jpg, 1, 0; " + logo + "promo/a.jpg, 5000, 255;" + logo + "promo/b.jpg, 5000, 255;");
    EXPECT_EQ(ReadIniText(Ini(), "MAIN", "LOGO", ""), logo + "logo/first.png, 1, 0; " + logo + "logo/first.png, 5000, 255;" +
                                                          logo + "logo/second.png, 5000, 255;" + logo + "slogo/third.png, 5000, 255;");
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

TEST_F(SyncJobTest, FilesStagedByAnEarlierRunCountAndItsPartialDownloadsGo)
{
    FivePictures();
    WriteFile(Staged("logo/first.png"), "staged before");
    WriteFile(Staged("logo/.second.png.part"), "tw");
    WriteFile(Staged("slogo/.gone.png.part"), "x");
    ASSERT_TRUE(Sync(ServerList()));
    EXPECT_EQ(Requests("/ZUVU_SCS/adv/MAIN/logo/first.png"), 0);
    EXPECT_EQ(ReadFile(Live("logo/first.png")), "staged before");
    EXPECT_EQ(ReadFile(Live("logo/second.png")), "two!");
    EXPECT_THAT(Files(Live()), ElementsAre("logo/first.png", "logo/second.png", "promo/a.jpg", "promo/b.jpg", "slogo/third.png"));
}

// A server that breaks off a transfer, or goes away (killed: its port refuses; silent: its port
// never accepts) after the first file (EVENT's come first): the fetching ends at the next file,
// costing at most one connection time-out, and nothing is swapped, since the set would stay
// incomplete for good once its version is recorded. The next run, with the server back, fetches only the rest.
TEST_F(SyncJobTest, AServerGoneInTheMiddleSwapsNothingAndTheNextRunFetchesTheRest)
{
    FivePictures();
    const AdListData data = ServerList();
    const struct {
        const char* how;
        std::function<void()> afterFirstFile;
    } cases[] = {
        {"cut short", nullptr},
        {"killed", [this] { server_->Kill(); }},
        {"silent", [this] { server_->Silence(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        fs::remove_all(install_.path() / "adv");
        fs::remove_all(install_.path() / "adv_tmp");
        WriteFile(Live("logo/old.png"), "old");
        progress_.clear();
        done_.reset();
        if (!c.afterFirstFile)
            Server().SetFault(devserver::ParseFault("cut-short,match=/ZUVU_SCS/adv/EVENT/promo/b.jpg"));
        const QMetaObject::Connection death = QObject::connect(&job_, &SyncJob::SyncProgress, [&](int kind, int value) {
            if (kind == 1 && value == 1 && c.afterFirstFile)
                c.afterFirstFile();
        });
        const auto begin = std::chrono::steady_clock::now();
        EXPECT_FALSE(Sync(data));
        QObject::disconnect(death);
        EXPECT_LT(std::chrono::steady_clock::now() - begin, TestLimits().connect + 1500ms);
        EXPECT_LE(progress_.back().second, 3) << "the fetching went on";
        EXPECT_THAT(Files(Live()), ElementsAre("logo/old.png"));
        const std::vector<std::string> staged = Files(Staged());
        EXPECT_TRUE(std::find(staged.begin(), staged.end(), "promo/a.jpg") != staged.end());
        for (const std::string& file : staged)
            EXPECT_EQ(file.find(".part"), std::string::npos) << file;

        server_->Revive();
        done_.reset();
        ASSERT_TRUE(Sync(data));
        EXPECT_EQ(Requests("/ZUVU_SCS/adv/EVENT/promo/a.jpg"), 0);
        EXPECT_THAT(Files(Live()), ElementsAre("logo/first.png", "logo/second.png", "promo/a.jpg", "promo/b.jpg",
                                               "slogo/third.png"));
    }
}

TEST_F(SyncJobTest, AStopEndsTheJobAtOnceAndSwapsNothing)
{
    Picture("MAIN", "logo/big.png", std::string(1 << 20, 'b'));
    WriteFile(Live("logo/old.png"), "old");
    const AdListData data = ServerList();
    Server().SetFault(devserver::ParseFault("slow,rate=100000"));
    job_.Start(data);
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

// The owner of OvlSync with its window offscreen, against the substitute server; starting the
// player and the message box are fakes that record what happens.
#include "AdSyncFixture.h"
#include "SpinEventLoop.h"

#include "adsync/LogoApp.h"
#include "adsync/LogoDlg.h"
#include "platform/CodePage.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <functional>
#include <gmock/gmock.h>
#include <sys/mount.h>
#include <sys/resource.h>

namespace lodgeview::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(SyncWindow, PlacesShowsCountsAndFileProgress)
{
    EXPECT_EQ(CentredPlace(QSize(1024, 712), QSize(464, 195)), QPoint(280, 259));
    EXPECT_EQ(CentredPlace(QSize(1279, 771), QSize(465, 195)), QPoint(407, 288));

    CLogoDlg dialog;
    const auto* count = dialog.findChild<QLabel*>("IDC_TOTAL_COUNT");
    dialog.OnSyncProgress(0, 12);
    dialog.OnSyncProgress(1, 3);
    ASSERT_TRUE(SpinUntil([&] { return count->text() == "[ 3/12]"; }));
    dialog.OnSyncProgress(1, 11);
    dialog.OnSyncProgress(1, 12);
    ASSERT_TRUE(SpinUntil([&] { return count->text() == "[12/12]"; }));
    const auto* total = dialog.findChild<QProgressBar*>("IDC_TOTAL_PROGRESS");
    EXPECT_EQ(total->maximum(), 12);
    EXPECT_EQ(total->value(), 12);

    dialog.OnFileProgress(QStringLiteral("첫 화면.png"), 3000, 1024);
    const auto* name = dialog.findChild<QLabel*>("IDC_FILE_NAME");
    ASSERT_TRUE(SpinUntil([&] { return name->text() == QStringLiteral("첫 화면.png"); }));
    const auto* file = dialog.findChild<QProgressBar*>("IDC_FILE_PROGRESS");
    EXPECT_EQ(file->maximum(), 3000);
    EXPECT_EQ(file->value(), 1024);

    dialog.ShowCentred();
    EXPECT_EQ(dialog.size(), QSize(464, 195));
    EXPECT_TRUE(dialog.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(dialog.findChild<QPushButton*>("IDC_TEST_DOWNLOAD")->isVisible());

    // Dragged by any point, a bar included.
    const QPoint start = dialog.pos();
    QWidget* bar = dialog.findChild<QProgressBar*>("IDC_FILE_PROGRESS");
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(10, 5));
    QTest::mouseMove(bar, QPoint(60, 35));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(60, 35));
    EXPECT_EQ(dialog.pos(), start + QPoint(50, 30));
}

TEST(SystemSeams, StartingAProgramGivesItsErrorNumber)
{
    EXPECT_EQ(SystemSeams().startProgram("/bin/true", {"A", "B"}), 0);
    EXPECT_EQ(SystemSeams().startProgram("/nonexistent/RVMC", {}), ENOENT);
}

class LogoAppTest : public AdSyncTest {
protected:
    void SetUp() override
    {
        AdSyncTest::SetUp();
        Picture("MAIN", "logo/1.png", "one");
        Picture("MAIN", "logo/2.png", "two");
    }

    std::unique_ptr<CLogoApp> Make()
    {
        LogoAppSeams seams{[this](const std::string& program, const std::vector<std::string>& args) {
                               std::string event = "start " + program;
                               for (const std::string& arg : args)
                                   event += "|" + arg;
                               events_.push_back(event);
                               return startResult_;
                           },
                           [this](const QString& text) { events_.push_back("box " + text.toStdString()); }};
        auto app = std::make_unique<CLogoApp>(Folder(), std::vector<std::string>{"A", "B C"}, seams, TestLimits());
        QObject::connect(app.get(), &CLogoApp::Ended, [this] { ++ended_; });
        return app;
    }
    std::string Started() const { return "start " + Folder() + "/RVMC|A|B C"; }
    std::string Ver() const { return ReadIniText(Ini(), "LOGO_VER", "VER", "(absent)"); }

    std::vector<std::string> events_;
    int startResult_ = 0;
    int ended_ = 0;
};

TEST_F(LogoAppTest, NothingNewOrNoUsableServerStartsThePlayerAtOnceWithoutAWindow)
{
    const std::string current = Field(ServerList().resultFields, "VER");
    const std::function<void()> setups[] = {
        [&] { WriteIniText(Ini(), "LOGO_VER", "VER", current); },
        [&] { Server().SetFault(devserver::ParseFault("no-success,match=IF-ADV-01")); },
        [&] { Server().SetFault(devserver::ParseFault("broken-xml,match=IF-ADV-01")); },
        [&] { WriteIniText(Ini(), "SERVER", "IP", ""); },
    };
    for (const auto& setup : setups) {
        setup();
        events_.clear();
        ended_ = 0;
        const auto app = Make();
        app->Start();
        EXPECT_FALSE(app->Dialog().isVisible());
        EXPECT_THAT(events_, ElementsAre(Started()));
        EXPECT_EQ(ended_, 1);
    }
    EXPECT_EQ(Requests("/ZUVU_SCS/adv/"), 0);
    EXPECT_FALSE(std::filesystem::exists(Live()));
}

// The server killed (its port refuses) or silent (its port never accepts) when the list is asked
// for: the player starts at once, after at most the connection time-out, and without a window;
// with the server back the next run syncs.
TEST_F(LogoAppTest, AServerGoneAtTheListStartsThePlayerAtOnceAndTheNextRunSyncs)
{
    const std::pair<const char*, std::function<void()>> deaths[] = {{"killed", [this] { server_->Kill(); }},
                                                                    {"silent", [this] { server_->Silence(); }}};
    for (const auto& [how, death] : deaths) {
        SCOPED_TRACE(how);
        std::filesystem::remove_all(install_.path() / "adv");
        WriteIniText(Ini(), "LOGO_VER", "VER", "");
        death();
        events_.clear();
        ended_ = 0;
        const auto begin = std::chrono::steady_clock::now();
        const auto gone = Make();
        gone->Start();
        EXPECT_LT(std::chrono::steady_clock::now() - begin, TestLimits().connect + std::chrono::seconds(1));
        EXPECT_FALSE(gone->Dialog().isVisible());
        EXPECT_THAT(events_, ElementsAre(Started()));
        EXPECT_EQ(ended_, 1);

        server_->Revive();
        events_.clear();
        ended_ = 0;
        const auto back = Make();
        back->Start();
        EXPECT_TRUE(back->Dialog().isVisible());
        ASSERT_TRUE(SpinUntil([this] { return ended_ == 1; }));
        EXPECT_THAT(events_, ElementsAre(Started()));
        EXPECT_EQ(Ver(), Field(ServerList().resultFields, "VER"));
    }
}

TEST_F(LogoAppTest, ANewListShowsTheWindowSyncsWritesTheSectionsAndStartsThePlayer)
{
    const auto app = Make();
    app->Start();
    EXPECT_TRUE(app->Dialog().isVisible());
    EXPECT_THAT(events_, IsEmpty());
    ASSERT_TRUE(SpinUntil([this] { return ended_ == 1; }));
    EXPECT_THAT(events_, ElementsAre(Started()));
    const auto* count = app->Dialog().findChild<QLabel*>("IDC_TOTAL_COUNT");
    EXPECT_TRUE(SpinUntil([&] { return count->text() == "[ 2/ 2]"; }));
    EXPECT_FALSE(app->Dialog().isVisible());
    EXPECT_EQ(Ver(), Field(ServerList().resultFields, "VER"));
    EXPECT_EQ(ReadIniText(Ini(), "MAIN", "LOGO", "").rfind(Live("logo/1.png").string() + ", 1, 0; ", 0), 0u);
}

TEST_F(LogoAppTest, WithNoFileFetchedTheErrorBoxComesBeforeThePlayer)
{
    Server().SetFault(devserver::ParseFault("http-error,status=404,match=/ZUVU_SCS/adv/"));
    const auto app = Make();
    app->Start();
    ASSERT_TRUE(SpinUntil([this] { return ended_ == 1; }));
    EXPECT_THAT(events_, ElementsAre("box 에러", Started()));
    EXPECT_EQ(Ver(), "(absent)");
}

// A list without files is a sync that is over before it starts: its version is recorded, and
// the player starts at once, with no window and no box.
TEST_F(LogoAppTest, AListWithoutFilesIsStoredAndThePlayerStartsAtOnce)
{
    for (const char* name : {"logo/1.png", "logo/2.png"})
        std::filesystem::remove(pictures_.path() / "MAIN" / name);
    const std::string ver = Field(ServerList().resultFields, "VER");
    const auto app = Make();
    app->Start();
    EXPECT_FALSE(app->Dialog().isVisible());
    EXPECT_THAT(events_, ElementsAre(Started()));
    EXPECT_EQ(ended_, 1);
    EXPECT_EQ(Ver(), ver);
}

// A file that fails is left out of a sync that goes on: the others go live and are listed, no
// box; the version is not recorded, so the next start syncs again and completes the set.
TEST_F(LogoAppTest, ASyncWithAFailedFileGoesLiveWithoutItsVersion)
{
    Server().SetFault(devserver::ParseFault("cut-short,match=/ZUVU_SCS/adv/MAIN/logo/2.png"));
    const auto first = Make();
    first->Start();
    ASSERT_TRUE(SpinUntil([this] { return ended_ == 1; }));
    EXPECT_THAT(events_, ElementsAre(Started()));
    EXPECT_THAT(Files(Live()), ElementsAre("logo/1.png"));
    EXPECT_EQ(ReadIniText(Ini(), "MAIN", "LOGO", "").rfind(Live("logo/1.png").string() + ", 1, 0; ", 0), 0u);
    EXPECT_EQ(Ver(), "(absent)");

    Server().ClearFaults();
    events_.clear();
    const auto second = Make();
    second->Start();
    EXPECT_TRUE(second->Dialog().isVisible());
    ASSERT_TRUE(SpinUntil([this] { return ended_ == 2; }));
    EXPECT_THAT(events_, ElementsAre(Started()));
    EXPECT_THAT(Files(Live()), ElementsAre("logo/1.png", "logo/2.png"));
    EXPECT_EQ(Ver(), Field(ServerList().resultFields, "VER"));
}

// A sync stopped between its two renames leaves the live set as adv_d and no adv. Every start
// puts it back first, also one that syncs nothing.
TEST_F(LogoAppTest, ALiveSetStrandedByAStoppedSwapIsPutBackAtEveryStart)
{
    const std::string current = Field(ServerList().resultFields, "VER");
    const std::pair<const char*, std::function<void()>> starts[] = {
        {"no server", [&] { WriteIniText(Ini(), "SERVER", "IP", ""); }},
        {"nothing new", [&] { WriteIniText(Ini(), "LOGO_VER", "VER", current); }},
    };
    for (const auto& [name, setup] : starts) {
        SCOPED_TRACE(name);
        std::filesystem::remove_all(install_.path() / "adv");
        WriteFile(install_.path() / "adv_d/logo/logo/old.png", "old");
        setup();
        events_.clear();
        const auto app = Make();
        app->Start();
        EXPECT_THAT(events_, ElementsAre(Started()));
        EXPECT_EQ(ReadFile(Live("logo/old.png")), "old");
        EXPECT_FALSE(std::filesystem::exists(install_.path() / "adv_d"));
    }
}

TEST_F(LogoAppTest, APlayerThatCannotStartIsReportedAndTheProgramEndsAllTheSame)
{
    WriteIniText(Ini(), "SERVER", "IP", "");
    startResult_ = ENOENT;
    const auto app = Make();
    app->Start();
    EXPECT_THAT(events_, ElementsAre(Started(), "box ( \"" + Folder() + "/RVMC\" )을 실행 할 수 없습니다. [Error:2]\n"));
    EXPECT_EQ(ended_, 1);
}

TEST_F(LogoAppTest, EscapeOrEnterDuringTheSyncEndsTheProgramWithoutThePlayer)
{
    Picture("MAIN", "logo/big.png", std::string(1 << 20, 'b'));
    WriteFile(Live("logo/old.png"), "old");
    Server().SetFault(devserver::ParseFault("slow,rate=100000,match=/ZUVU_SCS/adv/"));
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
        ended_ = 0;
        const auto app = Make();
        app->Start();
        ASSERT_TRUE(app->Dialog().isVisible());
        QTest::keyClick(&app->Dialog(), key);
        ASSERT_TRUE(SpinUntil([this] { return ended_ == 1; }, std::chrono::milliseconds(1500)));
        SpinUntil([] { return false; }, std::chrono::milliseconds(200));
        EXPECT_EQ(ended_, 1);
    }
    EXPECT_THAT(events_, IsEmpty());
    EXPECT_EQ(Ver(), "(absent)");
    EXPECT_EQ(ReadFile(Live("logo/old.png")), "old");
}

TEST_F(LogoAppTest, TheHiddenTestCommandSyncsTheFilesOfAdvTestXml)
{
    Picture("TEST", "promo/t.png", "test");
    Picture("MAIN", "logo/big.png", std::string(1 << 20, 'b'));
    WriteFile(install_.path() / "adv_test.xml",
              Utf8ToCp949("<PDU><RESULT><CODE>E9</CODE><VER>T1</VER></RESULT><ADV_LIST><CATEGORY>시험</CATEGORY><OSD_LIST>"
                          "<NM_URL>" +
                          Url("/ZUVU_SCS/adv/TEST/promo/t.png") +
                          "</NM_URL>"
                          "<NM_LOCALPATH>promo\\t.png</NM_LOCALPATH><FILE_SIZE>4</FILE_SIZE><NO_ORDER>1</NO_ORDER>"
                          "</OSD_LIST></ADV_LIST></PDU>"));
    Server().SetFault(devserver::ParseFault("slow,rate=100000,match=/ZUVU_SCS/adv/MAIN/"));
    const auto app = Make();
    app->Start();
    app->Dialog().findChild<QPushButton*>("IDC_TEST_DOWNLOAD")->click();
    Server().ClearFaults();
    ASSERT_TRUE(SpinUntil([this] { return ended_ == 1; }));
    EXPECT_THAT(events_, ElementsAre(Started()));
    EXPECT_EQ(ReadFile(Live("promo/t.png")), "test");
    EXPECT_EQ(ReadIniText(Ini(), "시험", "LOGO", "").rfind(Live("promo/t.png").string(), 0), 0u);
    EXPECT_EQ(Ver(), "T1");
}

// A full disk in the middle of a sync: the live set and its logo sections stay as they were, the
// error box comes before the player, and the next run, with room again, completes the set.
// Two ways to fill it: a file size limit on this process (every write past 128 KiB fails, as
// for anyone; the program itself keeps the kernel's SIGXFSZ from ending it) and, where mounting
// is allowed (root), a small tmpfs as the installation folder.
TEST_F(LogoAppTest, AFullDiskKeepsTheLiveSetAndTheNextRunCompletesTheSync)
{
    const auto sync = [this] {
        events_.clear();
        ended_ = 0;
        const auto app = Make();
        app->Start();
        ASSERT_TRUE(SpinUntil([this] { return ended_ == 1; }));
    };
    struct Room {
        const char* name;
        std::function<bool()> fill;  // false: this way is not available here
        std::function<void()> clear; // room again
    };
    const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
    std::string mounted;
    // Room again however the test ends, so that a failure leaves no limit or mount behind.
    const struct Restore {
        std::function<void()> undo;
        ~Restore() { undo(); }
    } restore{[&] {
        ::setrlimit(RLIMIT_FSIZE, &unlimited);
        if (!mounted.empty())
            ::umount2(mounted.c_str(), MNT_DETACH);
    }};
    const Room rooms[] = {
        {"file size limit",
         [] {
             const rlimit limit{128 * 1024, RLIM_INFINITY};
             return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
         },
         [&] { ::setrlimit(RLIMIT_FSIZE, &unlimited); }},
        {"small tmpfs",
         [&] {
             // The installation folder, live set and all, moves onto a tmpfs with room for about 200 KiB.
             const std::string saved = Folder() + ".saved";
             std::filesystem::rename(Folder(), saved);
             std::filesystem::create_directory(Folder());
             if (::mount("tmpfs", Folder().c_str(), "tmpfs", 0, "size=200k") != 0) {
                 std::filesystem::remove(Folder());
                 std::filesystem::rename(saved, Folder());
                 return false;
             }
             mounted = Folder();
             std::filesystem::copy(saved, Folder(), std::filesystem::copy_options::recursive);
             std::filesystem::remove_all(saved);
             return true;
         },
         [&] { ::mount(nullptr, Folder().c_str(), nullptr, MS_REMOUNT, "size=4m"); }},
    };
    for (const Room& room : rooms) {
        SCOPED_TRACE(room.name);
        // The live set of an earlier list.
        for (const char* name : {"logo/3.png", "logo/4.png", "logo/5.png"})
            std::filesystem::remove(pictures_.path() / "MAIN" / name);
        std::filesystem::remove_all(install_.path() / "adv");
        sync();
        const std::string oldVer = Ver(), oldLogo = ReadIniText(Ini(), "MAIN", "LOGO", "");
        ASSERT_THAT(Files(Live()), ElementsAre("logo/1.png", "logo/2.png"));

        // A new list whose third file does not fit.
        Picture("MAIN", "logo/3.png", std::string(64 * 1024, '3'));
        Picture("MAIN", "logo/4.png", std::string(256 * 1024, '4'));
        Picture("MAIN", "logo/5.png", "five");
        if (!room.fill()) {
            std::cout << "[  SKIPPED ] " << room.name << ": not available here\n";
            continue;
        }
        sync();
        room.clear();
        EXPECT_THAT(events_, ElementsAre("box 에러", Started()));
        EXPECT_THAT(Files(Live()), ElementsAre("logo/1.png", "logo/2.png"));
        EXPECT_EQ(ReadFile(Live("logo/2.png")), "two");
        EXPECT_EQ(Ver(), oldVer);
        EXPECT_EQ(ReadIniText(Ini(), "MAIN", "LOGO", ""), oldLogo);
        EXPECT_THAT(Files(install_.path() / "adv_tmp"), ElementsAre("logo/logo/1.png", "logo/logo/2.png", "logo/logo/3.png"))
            << "what was fetched stays staged until the next sync, no partial file";

        sync();
        EXPECT_THAT(events_, ElementsAre(Started()));
        EXPECT_THAT(Files(Live()), ElementsAre("logo/1.png", "logo/2.png", "logo/3.png", "logo/4.png", "logo/5.png"));
        EXPECT_EQ(ReadFile(Live("logo/4.png")).size(), 256u * 1024);
        EXPECT_EQ(Ver(), Field(ServerList().resultFields, "VER"));
        EXPECT_NE(ReadIniText(Ini(), "MAIN", "LOGO", "").find(Live("logo/5.png").string()), std::string::npos);
        EXPECT_FALSE(std::filesystem::exists(install_.path() / "adv_tmp"));
        EXPECT_FALSE(std::filesystem::exists(install_.path() / "adv_d"));
    }
}

} // namespace
} // namespace lodgeview::test

// The ad folders on disk and the logo sections of NGTV.INI.
#include "AdSyncFixture.h"

#include "adsync/LocalSync.h"
#include "player/config/IniFile.h"

#include <gmock/gmock.h>

#include <filesystem>

namespace lodgeview::test {
namespace {

namespace fs = std::filesystem;

// Every file below folder as "relative path=content".
std::vector<std::string> Tree(const fs::path& folder)
{
    std::vector<std::string> tree;
    // Pairing each file with its content lets one comparison check both which files exist and
    // which version each one holds.
    for (const std::string& file : Files(folder))
        tree.push_back(file + "=" + ReadFile(folder / file));
    return tree;
}

TEST(LogoRelativePath, OnlyPathsThatStayBelowTheLogoFolder)
{
    // Backslashes from the server become "/". A path gives none if it is empty, climbs out with
    // "..", starts at a root, ends in a separator, or holds an empty or "." component.
    const std::pair<const char*, const char*> cases[] = {
        {"a.jpg", "a.jpg"},
        {"promo\\a.jpg", "promo/a.jpg"},
        {"logo/slogo\\b c.png", "logo/slogo/b c.png"},
        {"..\\NGTV.INI", nullptr},
        {"logo\\..\\..\\x.jpg", nullptr},
        {"/etc/passwd", nullptr},
        {"\\root.jpg", nullptr},
        {"logo\\", nullptr},
        {"logo\\\\a.jpg", nullptr},
        {".\\a.jpg", nullptr},
        {"", nullptr},
    };
    for (const auto& [path, relative] : cases)
        EXPECT_EQ(LogoRelativePath(path).value_or("(none)"), relative ? relative : "(none)") << path;
}

// adv holds the live set and adv_tmp the staged one, both inside this test's own temporary folder.
class FoldersTest : public ::testing::Test {
protected:
    fs::path Path(const std::string& relative) const { return folder_.path() / relative; }
    std::string Adv() const { return Path("adv").string(); }
    std::string Tmp() const { return Path("adv_tmp").string(); }

    TempFolder folder_;
};

TEST_F(FoldersTest, TheStagedSetBecomesLiveAndTheOldOneGoes)
{
    WriteFile(Path("adv_tmp/logo/a.jpg"), "first");
    ASSERT_TRUE(SwapAdFolders(Adv(), Tmp()));
    EXPECT_THAT(Tree(Path("adv")), ::testing::ElementsAre("logo/a.jpg=first"));

    WriteFile(Path("adv_tmp/logo/b.jpg"), "second");
    // The second swap replaces the live set wholly: a.jpg from the first set does not survive
    // beside b.jpg.
    ASSERT_TRUE(SwapAdFolders(Adv(), Tmp()));
    EXPECT_THAT(Tree(Path("adv")), ::testing::ElementsAre("logo/b.jpg=second"));
    // Only adv remaining shows that the swap leaves neither the staged folder nor a set-aside one
    // behind.
    EXPECT_THAT(folder_.Names(), ::testing::ElementsAre("adv"));
}

TEST_F(FoldersTest, ALeftoverOfAnEarlierRunNeitherBlocksTheSwapNorCostsTheLiveSet)
{
    // A run that ended between its two renames left the live set as adv_d and no adv.
    WriteFile(Path("adv_d/logo/old.jpg"), "old");
    // With only a stranded adv_d and nothing staged, the swap fails, yet adv_d is still brought
    // back as adv.
    ASSERT_FALSE(SwapAdFolders(Adv(), Tmp()));
    EXPECT_THAT(Tree(Path("adv")), ::testing::ElementsAre("logo/old.jpg=old"));
    EXPECT_THAT(folder_.Names(), ::testing::ElementsAre("adv"));

    WriteFile(Path("adv_d/logo/older.jpg"), "older");
    WriteFile(Path("adv_tmp/logo/new.jpg"), "new");
    // A stale adv_d beside a staged set does not block the swap. The new set goes live and the
    // leftover is gone.
    ASSERT_TRUE(SwapAdFolders(Adv(), Tmp()));
    EXPECT_THAT(Tree(Path("adv")), ::testing::ElementsAre("logo/new.jpg=new"));
    EXPECT_THAT(folder_.Names(), ::testing::ElementsAre("adv"));
}

TEST_F(FoldersTest, RestoreLiveSetPutsBackOnlyAStrandedSet)
{
    const struct {
        const char* name;
        std::vector<const char*> before; // files written
        std::vector<std::string> after;  // the tree afterwards
    } cases[] = {
        {"stranded", {"adv_d/logo/old.jpg"}, {"adv/logo/old.jpg=old"}},
        {"both", {"adv/logo/new.jpg", "adv_d/logo/old.jpg"}, {"adv/logo/new.jpg=new", "adv_d/logo/old.jpg=old"}},
        {"live only", {"adv/logo/new.jpg"}, {"adv/logo/new.jpg=new"}},
        {"none", {}, {}},
    };
    for (const auto& c : cases) {
        fs::remove_all(Path("adv"));
        fs::remove_all(Path("adv_d"));
        for (const char* file : c.before)
            WriteFile(Path(file), std::string(file).find("new") != std::string::npos ? "new" : "old");
        // adv_d is renamed to adv only when adv is missing. With both present, neither is touched,
        // and with neither, nothing is created.
        RestoreLiveSet(Adv());
        EXPECT_EQ(Tree(folder_.path()), c.after) << c.name;
    }
}

TEST_F(FoldersTest, WhenTheStagedSetCannotMoveInTheOldSetIsPutBack)
{
    WriteFile(Path("adv/logo/live.jpg"), "live");
    // No staged folder: the rename into place fails after the live set has been moved aside.
    EXPECT_FALSE(SwapAdFolders(Adv(), Tmp()));
    EXPECT_THAT(Tree(Path("adv")), ::testing::ElementsAre("logo/live.jpg=live"));
    EXPECT_THAT(folder_.Names(), ::testing::ElementsAre("adv"));
}

TEST_F(FoldersTest, DeleteFolderTreeEmptiesTheFolderAndNeverFollowsALink)
{
    WriteFile(Path("outside/keep.jpg"), "keep");
    WriteFile(Path("tree/a/b/c.jpg"), "c");
    WriteFile(Path("tree/d.jpg"), "d");
    // The link inside the tree points at outside. Deleting the tree must remove the link itself
    // while the files it leads to stay.
    fs::create_directory_symlink(Path("outside"), Path("tree/a/link"));
    DeleteFolderTree(Path("tree").string());
    // The tree folder itself remains, only emptied.
    EXPECT_TRUE(fs::is_empty(Path("tree")));
    EXPECT_THAT(Tree(Path("outside")), ::testing::ElementsAre("keep.jpg=keep"));
}

TEST_F(FoldersTest, FileMatchesSize)
{
    WriteFile(Path("a.jpg"), "12345");
    fs::create_directory(Path("dir"));
    EXPECT_TRUE(FileMatchesSize(Path("a.jpg").string(), "5"));
    // A size text with leading space and trailing words, " 5 bytes", still matches a 5-byte file.
    EXPECT_TRUE(FileMatchesSize(Path("a.jpg").string(), " 5 bytes"));
    EXPECT_FALSE(FileMatchesSize(Path("a.jpg").string(), "4"));
    // A.jpg must not match the file written as a.jpg.
    EXPECT_FALSE(FileMatchesSize(Path("A.jpg").string(), "5"));
    // A folder or a missing path never matches, not even size "0".
    EXPECT_FALSE(FileMatchesSize(Path("dir").string(), "0"));
    EXPECT_FALSE(FileMatchesSize(Path("none.jpg").string(), "0"));
}

OsdItem Item(const std::string& path, const std::string& size, const std::string& order, const std::string& delay = "3000",
             const std::string& alpha = "255")
{
    // These are the five fields the logo sections are built from. The delay and alpha default to
    // 3000 and 255.
    return {{"NM_LOCALPATH", path}, {"FILE_SIZE", size}, {"NO_ORDER", order}, {"DELAY", delay}, {"NO_ALPHA", alpha}};
}

class LogoSectionsTest : public FoldersTest {
protected:
    std::string Logo(const std::string& section) const
    {
        // The "(absent)" default tells a missing key apart from one written empty.
        return ReadIniText(Path("NGTV.INI").string(), section, "LOGO", "(absent)");
    }
    std::string Ver() const { return ReadIniText(Path("NGTV.INI").string(), "LOGO_VER", "VER", "(absent)"); }
    std::string Live(const std::string& relative) const { return Path("adv/logo/" + relative).string(); }
};

TEST_F(LogoSectionsTest, EachCategorysPresentFilesInNumericOrderThenTheVersion)
{
    WriteFile(Path("adv/logo/b.jpg"), "bb");
    WriteFile(Path("adv/logo/a.jpg"), "aaa");
    WriteFile(Path("adv/logo/promo/p.jpg"), "p");
    WriteFile(Path("adv/logo/c.jpg"), "c");
    WriteFile(Path("adv/logo/wrong.jpg"), "size");
    WriteFile(Path("secret.txt"), "s");
    AdListData data;
    data.resultFields["VER"] = "V9";
    data.categoryOrder = {"MAIN", "EVENT", "EMPTY", "bad]name", "LAST"};
    data.categories["MAIN"] = {Item("a.jpg", "3", "2", "5000", "255"), Item("b.jpg", "2", "1", "3000", "200")};
    // In EVENT, wrong.jpg's size does not match, gone.jpg is missing and secret.txt lies outside
    // the logo folder, so none of them is written.
    data.categories["EVENT"] = {Item("c.jpg", "1", "10"), Item("promo\\p.jpg", "1", "9"), Item("wrong.jpg", "1", "1"),
                                Item("gone.jpg", "1", "1"), Item("..\\..\\secret.txt", "1", "0")};
    data.categories["EMPTY"] = {Item("gone.jpg", "1", "1")};
    data.categories["bad]name"] = {Item("c.jpg", "1", "1")};
    data.categories["LAST"] = {Item("c.jpg", "1", "5", "1"), Item("b.jpg", "2", "5", "2")};
    WriteLogoSections(folder_.path().string(), data, true);

    const std::string a = Live("a.jpg"), b = Live("b.jpg"), c = Live("c.jpg"), p = Live("promo/p.jpg");
    // A section starts with its first file followed by ", 1, 0; ", then lists "path, delay,
    // alpha;" for each file sorted by NO_ORDER as numbers. In MAIN that puts b (1) before a (2);
    // in EVENT it puts p (9) before c (10), which text order would reverse.
    EXPECT_EQ(Logo("MAIN"), b + ", 1, 0; " + b + ", 3000, 200;" + a + ", 5000, 255;");
    EXPECT_EQ(Logo("EVENT"), p + ", 1, 0; " + p + ", 3000, 255;" + c + ", 3000, 255;");
    // EMPTY's only file is missing, so its LOGO key is written but empty.
    EXPECT_EQ(Logo("EMPTY"), "");
    // Equal NO_ORDER values keep the document's order.
    EXPECT_EQ(Logo("LAST"), c + ", 1, 0; " + c + ", 1, 255;" + b + ", 2, 255;");
    EXPECT_EQ(Ver(), "V9");
}

// The version is recorded for a complete sync only, whatever the last category lists: a sync
// with a file missing is run again at the next start.
TEST_F(LogoSectionsTest, TheVersionOnlyForACompleteSync)
{
    WriteFile(Path("adv/logo/a.jpg"), "a");
    AdListData data;
    data.resultFields["VER"] = "V9";
    data.categoryOrder = {"MAIN", "LAST"};
    data.categories["MAIN"] = {Item("a.jpg", "1", "1")};
    // LAST gives a.jpg a size of 2 while the file holds 1 byte, so LAST stays empty while MAIN is
    // written.
    data.categories["LAST"] = {Item("a.jpg", "2", "1")};
    // The incomplete run comes first, so VER must still be absent after it, before the complete
    // run writes V9.
    for (const bool complete : {false, true}) {
        WriteLogoSections(folder_.path().string(), data, complete);
        EXPECT_NE(Logo("MAIN"), "");
        EXPECT_EQ(Logo("LAST"), "");
        EXPECT_EQ(Ver(), complete ? "V9" : "(absent)") << complete;
    }
}

} // namespace
} // namespace lodgeview::test

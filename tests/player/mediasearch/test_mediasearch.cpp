// The local media search without widgets: size texts, the MediaSearch.dat format and what it
// refuses, the search roots, the walk over a fixture tree, and the search's logic on its worker
// thread (rows, cancel, saving, opening a file).
#include "player/mediasearch/MediaSearch.h"

#include "MediaFixture.h"
#include "SpinEventLoop.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace lodgeview {
namespace {

using test::MediaFixture;
using test::TempFolder;

// Sorts the captions so a walk's rows can be compared with MediaFixture::Expected, which is sorted
// the same way, whatever order the walk found the files in.
std::vector<std::string> Captions(const std::vector<MediaRow>& rows)
{
    std::vector<std::string> captions;
    for (const MediaRow& row : rows)
        captions.push_back(row.caption);
    std::sort(captions.begin(), captions.end());
    return captions;
}

TEST(MediaSizeText, FormatsUnitsWithSeparatorsAndTwoDecimals)
{
    // Unit n divides the bytes by 1024 to the n. For example, 1234*1024+512 at unit 1 gives
    // 1234.5, shown as "1,234.50". And 1023 at unit 1 gives 0.999, rounded to "1.00".
    const struct {
        int unit;
        std::int64_t bytes;
        const char* text;
    } cases[] = {
        {2, 0, "0.00"},
        {0, 1023, "1,023.00"},
        {1, 1023, "1.00"},
        {2, 1572864, "1.50"},
        {0, 1234567, "1,234,567.00"},
        {1, 1234 * 1024 + 512, "1,234.50"},
        {2, 5242, "0.00"},
        {2, 5243, "0.01"},
        {2, std::int64_t{1} << 40, "1,048,576.00"},
        {3, std::int64_t{5} << 30, "5.00"},
        {0, INT64_MAX, "9,223,372,036,854,775,807.00"},
        {3, INT64_MAX, "8,589,934,592.00"},
    };
    // The 5242 and 5243 cases sit on the rounding edge at unit 2. 5242/1048576 is about 0.004999
    // and shows "0.00", while 5243 is about 0.0050002 and shows "0.01". INT64_MAX at unit 3 is
    // 8589934591.999..., which rounds up across the integer.
    for (const auto& c : cases)
        EXPECT_EQ(FormatByteSize(c.unit, c.bytes), c.text) << c.unit << " " << c.bytes;
    // SizeText gives the unit-2 text of the same 1572864 bytes as the table, followed by "Mbyte".
    EXPECT_EQ(SizeText(1572864), "1.50Mbyte");
    // Only units 0 to 3 are formatted; unit 4 throws rather than giving a text.
    EXPECT_THROW(FormatByteSize(4, 1), std::invalid_argument);
}

// A missing path and a folder both read as size 0 instead of raising an error.
TEST(MediaSizeText, FileSizeIsZeroForWhatIsNoFile)
{
    TempFolder temp;
    temp.Put("clip.avi", "12345");
    EXPECT_EQ(GetFileSize64(temp.Path("clip.avi")), 5);
    EXPECT_EQ(GetFileSize64(temp.Path("missing.avi")), 0);
    EXPECT_EQ(GetFileSize64(temp.path().string()), 0);
}

// The first caption holds a comma and Hangul. The second holds CR LF, a lone CR and a lone LF.
// Together they exercise the writer's escaping. widths[1] keeps its default, which is written and
// read back as 100.
MediaList SampleList()
{
    MediaList list;
    list.widths[0] = 250;
    list.rows = {{"/media/영화/a,b.avi", "1.50Mbyte", 0}, {"/v/line\r\nbreak\rcr\nlf.mkv", "0.00Mbyte", 1}};
    return list;
}

// The expected layout is "columns,rows", then "cw column,width" for each column, then one
// "column,row,image,text" line per cell. Size cells carry image -1. Inside text, CR becomes a tab
// and LF a backspace, so "line\r\nbreak\rcr\nlf" is written as "line\t\bbreak\tcr\blf". The comma
// in "a,b.avi" stays as it is.
TEST(MediaListFile, WritesTheFormatByteForByte)
{
    TempFolder temp;
    WriteMediaList(temp.Path("MediaSearch.dat"), SampleList());
    EXPECT_EQ(temp.Get("MediaSearch.dat"), "2,2\r\ncw 0,250\r\ncw 1,100\r\n"
                                           "0,0,0,/media/영화/a,b.avi\r\n1,0,-1,1.50Mbyte\r\n"
                                           "0,1,1,/v/line\t\bbreak\tcr\blf.mkv\r\n1,1,-1,0.00Mbyte\r\n");
    // Only the list file is left beside the writer's output.
    EXPECT_EQ(temp.Names(), std::set<std::string>{"MediaSearch.dat"}); // no temporary file left
}

// The tab and backspace characters map back to CR and LF, so the rows compare equal to what was
// written, comma and Hangul included.
TEST(MediaListFile, ReadsBackWhatItWrote)
{
    TempFolder temp;
    const MediaList list = SampleList();
    WriteMediaList(temp.Path("MediaSearch.dat"), list);
    const MediaList read = ReadMediaList(temp.Path("MediaSearch.dat"));
    EXPECT_EQ(read.rows, list.rows);
    EXPECT_EQ(read.widths[0], 250);
    EXPECT_EQ(read.widths[1], 100);

    // Widths of columns the list lacks and cells of further declared columns are ignored.
    temp.Put("wide.dat", "3,1\r\ncw 2,80\r\ncw 1,90\r\n0,0,7,/a.avi\r\n2,0,-1,x\r\n");
    // "0,0,7,/a.avi" gives caption /a.avi and image 7. No column-1 cell exists for row 0, so its
    // sizeText stays empty instead of the read being refused.
    const MediaList wide = ReadMediaList(temp.Path("wide.dat"));
    EXPECT_EQ(wide.widths[1], 90);
    EXPECT_EQ(wide.rows, (std::vector<MediaRow>{{"/a.avi", "", 7}}));
}

// Records what the search hands to its view instead of drawing it. rows follows the list size from
// the last ShowList or AppendRows.
class FakeView : public MediaSearchView {
public:
    void ShowList(const MediaList& list) override { rows = list.rows.size(); }
    // first must equal the count of the previous call, so each append has to continue exactly
    // where the last one ended. onAppend lets a test act between batches, as the cancel test does.
    void AppendRows(const MediaList& list, std::size_t first) override
    {
        EXPECT_EQ(first, rows);
        rows = list.rows.size();
        if (onAppend)
            onAppend();
    }
    void ShowSearching(bool shown) override { searching.push_back(shown); }
    void ShowExamined(const std::string& path) override { examined.push_back(path); }

    std::size_t rows = 0;
    std::vector<bool> searching;
    std::vector<std::string> examined;
    std::function<void()> onAppend;
};

class MediaSearchTest : public ::testing::Test {
protected:
    MediaSearchTest()
    {
        // The trailing slash puts the list file inside app as MediaSearch.dat, which the refusal
        // test overwrites through app.Put.
        dm.AppPath = app.path().string() + "/";
        dm.VideoExtList = fixture.extensions;
        // The search walks only the fixture tree, not the machine's mounts.
        search.scope = [this] { return fixture.Scope(); };
        // Each open is recorded with " (saved)" if the list file exists at that moment. This lets
        // the open test check that saving comes before opening.
        search.open = {
            [this](const std::string& path) { opened.push_back("document " + path + Saved()); },
            [this](const std::string& program, const std::string& path) { opened.push_back(program + " " + path + Saved()); }};
    }
    std::string Saved() const { return std::filesystem::exists(search.ListFile()) ? " (saved)" : ""; }
    // An ASSERT inside this helper ends only the helper, so the calling test carries on after a
    // timed-out spin.
    void Search()
    {
        search.StartSearch();
        ASSERT_TRUE(test::SpinUntil([this] { return !search.Searching(); }));
    }

    TempFolder app;
    MediaFixture fixture;
    TDM dm;
    FakeView view;
    std::vector<std::string> errors, opened;
    // Declared last, so it is built after dm, view and errors, which it is given, and destroyed
    // before them.
    MediaSearch search{dm, view, [this](const std::string& message) { errors.push_back(message); }};
};

TEST_F(MediaSearchTest, RefusedFilesLeaveTheListAsItWas)
{
    const std::string file = search.ListFile();
    WriteMediaList(file, SampleList());
    search.Restore();
    ASSERT_EQ(search.List().rows.size(), 2u);
    EXPECT_EQ(search.List().rows[1].image, 1);

    // Two cases below cut this valid text. Dropping its last 4 characters leaves "/b.a" with no CR
    // LF. Cutting before "0,1,1" leaves a header announcing 2 rows but only row 0.
    const std::string valid = "2,2\r\ncw 0,300\r\ncw 1,100\r\n0,0,0,/a.avi\r\n1,0,-1,1.00Mbyte\r\n0,1,1,/b.avi\r\n";
    const struct {
        const char* what;
        std::string content;
    } cases[] = {
        {"empty", ""},
        {"no rows", "2,0\r\n"},
        {"no columns", "0,1\r\n0,0,0,/a.avi\r\n"},
        {"row count beyond the limit", "2,2000000000\r\n0,0,0,/a.avi\r\n"},
        {"negative row count", "2,-1\r\n"},
        {"row count not a number", "2,x\r\n"},
        {"row count beyond int", "2,99999999999999999999\r\n"},
        {"first line without a comma", "2\r\n"},
        {"cut inside a line", valid.substr(0, valid.size() - 4)},
        {"cut before a row's caption", valid.substr(0, valid.find("0,1,1"))},
        {"cell beyond the rows", "2,1\r\n0,5,0,/a.avi\r\n"},
        {"negative row", "2,1\r\n0,-1,0,/a.avi\r\n"},
        {"huge row", "2,1\r\n0,99999999999,0,/a.avi\r\n"},
        {"column beyond the declared", "2,1\r\n0,0,0,/a.avi\r\n5,0,-1,x\r\n"},
        {"line without commas", "2,1\r\n0,0,0,/a.avi\r\ngarbage\r\n"},
        {"image not a number", "2,1\r\n0,0,x,/a.avi\r\n"},
        {"width out of range", "2,1\r\ncw 0,-5\r\n0,0,0,/a.avi\r\n"},
        {"LF line ends", "2,1\n0,0,0,/a.avi\n"},
        {"stray LF in a line", "2,1\r\n0,0,0,/a\n.avi\r\n"},
        {"line beyond the limit", "2,1\r\n0,0,0,/" + std::string(kMaxListLineBytes, 'a') + "\r\n"},
    };
    // For every case, the read throws the single "corrupt file" message naming the file, Restore
    // keeps the two sample rows, and the file stays byte for byte as it was.
    for (const auto& c : cases) {
        app.Put("MediaSearch.dat", c.content);
        try {
            ReadMediaList(file);
            ADD_FAILURE() << c.what << ": read";
        } catch (const MediaListError& e) {
            EXPECT_EQ(e.what(), "File contains no data or corrupt file " + file) << c.what;
        }
        search.Restore();
        EXPECT_EQ(search.List().rows, SampleList().rows) << c.what;
        EXPECT_EQ(app.Get("MediaSearch.dat"), c.content) << c.what;
    }

    // Files above the size limit are refused before they are read: a sparse multi-gigabyte
    // file without a line end costs nothing.
    app.Put("MediaSearch.dat", "2,1\r\n0,0,0,/");
    std::filesystem::resize_file(file, std::uint64_t{3} << 30);
    // The size alone refuses the file, so neither the read nor Restore has to scan the missing
    // line end.
    EXPECT_THROW(ReadMediaList(file), MediaListError);
    search.Restore();
    EXPECT_EQ(search.List().rows, SampleList().rows);

    // A missing file has its own "not found" message, distinct from the corrupt one. Restore still
    // keeps the rows.
    std::filesystem::remove(file);
    try {
        ReadMediaList(file);
        ADD_FAILURE() << "missing file read";
    } catch (const MediaListError& e) {
        EXPECT_EQ(e.what(), "File " + file + " not found");
    }
    search.Restore();
    EXPECT_EQ(search.List().rows, SampleList().rows);
}

TEST(MediaSearchRoots, RealFileSystemsInReverseOrder)
{
    // Mount ids, devices, roots, mount points and file system types in the usual mountinfo layout.
    // "\040" stands for a blank in the mount point.
    const std::string mountinfo = "22 28 0:21 / /proc rw,relatime - proc proc rw\n"
                                  "23 28 0:22 / /sys rw,relatime - sysfs sysfs rw\n"
                                  "28 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n"
                                  "29 28 0:26 / /run rw,nosuid shared:5 - tmpfs tmpfs rw\n"
                                  "30 28 254:1 / /home rw,relatime shared:7 master:2 - ext4 /dev/vdb rw\n"
                                  "31 28 8:17 / /media/guest/USB\\040STICK rw - vfat /dev/sdb1 rw\n"
                                  "32 28 254:1 / /mnt/home-again rw - ext4 /dev/vdb rw\n"
                                  "33 28 254:1 /movies /srv/movies rw - ext4 /dev/vdb rw\n"
                                  "34 33 0:40 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n"
                                  "broken line\n";
    // proc, sysfs, tmpfs and cgroup2 drop out. /mnt/home-again repeats device 254:1 with root "/"
    // already seen at /home and drops out. /srv/movies shares that device but has root /movies, so
    // it stays. The result runs from the last line to the first.
    EXPECT_EQ(MountRoots(mountinfo), (std::vector<std::string>{"/srv/movies", "/media/guest/USB STICK", "/home", "/"}));
    // Every well-formed line gives its mount point in file order, virtual ones included. The
    // broken line gives nothing.
    EXPECT_EQ(MountPoints(mountinfo), (std::vector<std::string>{"/proc", "/sys", "/", "/run", "/home", "/media/guest/USB STICK",
                                                                "/mnt/home-again", "/srv/movies", "/sys/fs/cgroup"}));
    // Checked on the machine running the test: "/" is searched and /proc is not.
    const SearchScope local = LocalSearchScope();
    EXPECT_NE(std::find(local.roots.begin(), local.roots.end(), "/"), local.roots.end());
    EXPECT_EQ(std::find(local.roots.begin(), local.roots.end(), "/proc"), local.roots.end());
}

struct WalkResult {
    std::vector<MediaRow> rows;
    std::vector<std::string> examined;
    int batches = 0;
};

// Every entry is handed over (interval 0) unless the limits say otherwise.
WalkResult Walk(const SearchScope& scope, const std::vector<std::string>& extensions,
                WalkLimits limits = {std::size_t{256}, std::chrono::milliseconds(0)},
                std::function<void(std::atomic<bool>& stop, const WalkBatch& batch)> onBatch = {})
{
    WalkResult result;
    // The callback receives this flag, so a test's onBatch can stop the walk from inside the walk,
    // as StopsAtTheNextEntry does.
    std::atomic<bool> stop{false};
    MediaWalk walk(
        scope, extensions, stop,
        [&](WalkBatch&& batch) {
            ++result.batches;
            result.rows.insert(result.rows.end(), batch.rows.begin(), batch.rows.end());
            // Each batch names one examined path. StopsAtTheNextEntry shows the last batch names
            // "".
            result.examined.push_back(batch.examined);
            if (onBatch)
                onBatch(stop, batch);
        },
        limits);
    // The result is read right after Run on this thread, and the callback captures result and stop
    // by reference.
    walk.Run();
    return result;
}

bool Examined(const WalkResult& result, const std::string& path)
{
    return std::find(result.examined.begin(), result.examined.end(), path) != result.examined.end();
}

TEST(MediaWalkTest, ListsTheMatchingFilesOfEveryRoot)
{
    MediaFixture fixture;
    // The root with a trailing slash, a root that does not exist, and a mount point inside the
    // first root, which is a root of its own.
    SearchScope scope = fixture.Scope();
    // The root is given with a trailing slash, yet captions carry no double slash. The missing
    // root adds nothing and raises nothing.
    scope.roots = {fixture.Root() + "/", "/nonexistent/root", fixture.Path("sub")};
    scope.mountPoints = {fixture.Path("sub")};
    const WalkResult result = Walk(scope, fixture.extensions);
    // b.mp4 appears once, although sub is both inside the first root and a root of its own.
    EXPECT_EQ(Captions(result.rows), fixture.Expected());
    for (const MediaRow& row : result.rows) {
        // link.avi shows its target's 1572864 bytes as 1.50Mbyte, not the size of the link itself.
        if (row.caption == fixture.Path("a.avi") || row.caption == fixture.Path("link.avi")) {
            EXPECT_EQ(row.sizeText, "1.50Mbyte") << row.caption;
        }
    }
    // The system folder's sub-folders and the link back to the root are never entered.
    EXPECT_TRUE(Examined(result, fixture.Path("sys/inner")));
    EXPECT_FALSE(Examined(result, fixture.Path("sys/inner/d.avi")));
    EXPECT_TRUE(Examined(result, fixture.Path("loop")));
    EXPECT_FALSE(Examined(result, fixture.Path("loop/a.avi")));
    // Without root rights the locked folder cannot be read. With them, e.avi is listed, as
    // Expected includes it.
    if (MediaFixture::PermissionsBind()) {
        EXPECT_FALSE(Examined(result, fixture.Path("locked/e.avi")));
    }
}

// No extension matches, yet the walk still examines entries deep in sub and at the top of sys.
TEST(MediaWalkTest, EmptyExtensionListListsNothingButWalksEverything)
{
    MediaFixture fixture;
    const WalkResult result = Walk(fixture.Scope(), {});
    EXPECT_TRUE(result.rows.empty());
    EXPECT_TRUE(Examined(result, fixture.Path("sub/deep/b.mp4")));
    EXPECT_TRUE(Examined(result, fixture.Path("sys/c.avi")));
}

// The limits {1, 0} hand over a batch for each row and each entry. Stop is set once a batch
// carrying a row arrives.
TEST(MediaWalkTest, StopsAtTheNextEntry)
{
    MediaFixture fixture;
    // A batch per row and per entry; the stop is set while the first row is handed over.
    const WalkResult cancelled =
        Walk(fixture.Scope(), fixture.extensions, {1, std::chrono::milliseconds(0)},
             [](std::atomic<bool>& stop, const WalkBatch& batch) { stop = stop || !batch.rows.empty(); });
    // Exactly one row means the walk checks stop before handing over any further row.
    ASSERT_EQ(cancelled.rows.size(), 1u);
    // After the row's batch at most the same entry's and the last, empty one.
    const auto stoppedAt = std::find(cancelled.examined.begin(), cancelled.examined.end(), cancelled.rows[0].caption);
    // From the row's examined path to the end there are at most three batches: that entry's own,
    // possibly one more for it, and the final empty one.
    EXPECT_LE(cancelled.examined.end() - stoppedAt, 3);
    EXPECT_EQ(cancelled.examined.back(), "");

    // Batches by size only: the limit of files ends the walk, the last batch carries the rest.
    const WalkResult limited = Walk(fixture.Scope(), fixture.extensions, {2, std::chrono::hours(1), 3});
    EXPECT_EQ(limited.rows.size(), 3u);
    EXPECT_EQ(limited.batches, 2);
}

TEST_F(MediaSearchTest, SearchFillsTheListAndSavesIt)
{
    // With a zero interval, rows reach the view as they are found, not after a delay.
    search.limits.batchInterval = std::chrono::milliseconds(0);
    Search();
    EXPECT_EQ(Captions(search.List().rows), fixture.Expected());
    // After the search each row's image equals its position, from 0 upward.
    for (std::size_t r = 0; r < search.List().rows.size(); ++r)
        EXPECT_EQ(search.List().rows[r].image, static_cast<int>(r));
    EXPECT_EQ(view.rows, search.List().rows.size());
    // The searching panel is shown once and hidden once for a whole search.
    EXPECT_EQ(view.searching, (std::vector<bool>{true, false}));
    EXPECT_FALSE(view.examined.empty());
    EXPECT_EQ(ReadMediaList(search.ListFile()).rows, search.List().rows);
    EXPECT_TRUE(errors.empty());

    // A new search replaces the list.
    dm.VideoExtList = {".MP4"};
    Search();
    EXPECT_EQ(Captions(search.List().rows), std::vector<std::string>{fixture.Path("sub/deep/b.mp4")});
    EXPECT_EQ(ReadMediaList(search.ListFile()).rows, search.List().rows);
}

TEST_F(MediaSearchTest, CancelKeepsAndSavesTheRowsFound)
{
    // One row per batch, and the cancel comes from the first AppendRows, so the walk stops early.
    search.limits.batchRows = 1;
    view.onAppend = [this] { search.CancelSearch(); };
    Search();
    EXPECT_TRUE(search.SearchCancelled());
    EXPECT_FALSE(search.List().rows.empty());
    EXPECT_EQ(ReadMediaList(search.ListFile()).rows, search.List().rows);

    view.onAppend = nullptr;
    // SearchCancelled is cleared by StartSearch itself, before the event loop runs the worker's
    // results.
    search.StartSearch();
    EXPECT_FALSE(search.SearchCancelled());
    ASSERT_TRUE(test::SpinUntil([this] { return !search.Searching(); }));
    // The second search runs uncancelled and finds every expected file.
    EXPECT_EQ(search.List().rows.size(), fixture.Expected().size());
}

TEST_F(MediaSearchTest, SaveFailureIsShown)
{
    // The list file's folder does not exist, so saving fails after the walk.
    dm.AppPath = app.Path("missing-folder") + "/";
    Search();
    // The failure reaches the error callback exactly once, with a message naming the list file.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("MediaSearch.dat"), std::string::npos) << errors[0];
}

TEST_F(MediaSearchTest, OpensTheSelectedFileAfterSaving)
{
    // A one-row list is written, restored, then deleted, so " (saved)" can only come from OpenFile
    // writing it again.
    WriteMediaList(search.ListFile(), {{300, 100}, {{"/media/my movie.avi", "1.00Mbyte", 0}}});
    search.Restore();
    std::filesystem::remove(search.ListFile());
    // -1 and 1 lie outside the single row, so nothing opens and nothing is saved.
    for (int none : {-1, 1})
        search.OpenFile(none);
    EXPECT_TRUE(opened.empty());
    EXPECT_FALSE(std::filesystem::exists(search.ListFile()));

    // Without DefaultPlayer, the document opener gets the path. Once it is set, the program opener
    // gets the player and the path.
    search.OpenFile(0);
    dm.DefaultPlayer = "/opt/player/bin/play";
    search.OpenFile(0);
    EXPECT_EQ(opened, (std::vector<std::string>{"document /media/my movie.avi (saved)",
                                                "/opt/player/bin/play /media/my movie.avi (saved)"}));
}

} // namespace
} // namespace lodgeview

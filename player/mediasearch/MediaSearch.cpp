/*
 * Holds the list the pane shows and runs the search that fills it. StartSearch clears the list and
 * posts a MediaWalk to worker_. The walk's batches come back through PostResult to Receive, and
 * its end comes back to Finish, which hides the panel and saves the list. Restore, Save and
 * OpenFile all use the one file named by ListFile. cancel_ is the only state the walk thread
 * reads; everything else is touched on the user-interface thread.
 */
#include "player/mediasearch/MediaSearch.h"

namespace lodgeview {

MediaSearch::MediaSearch(const TDM& dm, MediaSearchView& view, ErrorSink onError)
    : dm_(dm), view_(view), onError_(std::move(onError))
{}

// The walk sees the flag at its next entry; worker_, declared last, is destroyed first, before the
// members its jobs use.
MediaSearch::~MediaSearch() { cancel_.store(true); }

void MediaSearch::Restore()
{
    Guarded("MediaSearchRestore", [this] {
        if (GetFileSize64(ListFile()) <= 0)
            return;
        MediaList restored = ReadMediaList(ListFile());
        // The icons are fetched anew, one per row.
        for (std::size_t r = 0; r < restored.rows.size(); ++r)
            restored.rows[r].image = static_cast<int>(r);
        list_ = std::move(restored);
        view_.ShowList(list_);
    });
}

void MediaSearch::Save() const { WriteMediaList(ListFile(), list_); }

void MediaSearch::StartSearch()
{
    // searching_ is cleared only in Finish, so a second click during a walk is ignored.
    if (searching_)
        return;
    const SearchScope where = scope();
    list_.rows.clear();
    // Cleared before posting, so a cancel left over from the last search cannot stop the new walk.
    cancel_.store(false);
    searching_ = true;
    view_.ShowList(list_);
    view_.ShowSearching(true);
    worker_.Post([this, where, extensions = dm_.VideoExtList, limits = limits](const std::atomic<bool>&) {
        // The destructor sets the cancel flag too, so the worker's own stop flag adds nothing.
        // Besides the flag, only the hand-overs touch this object, on its own thread.
        MediaWalk walk(
            where, extensions, cancel_,
            [this](WalkBatch&& batch) {
                worker_.PostResult([this, batch = std::move(batch)]() mutable { Receive(std::move(batch)); });
            },
            limits);
        walk.Run();
        worker_.PostResult([this] { Finish(); });
    });
}

void MediaSearch::CancelSearch() { cancel_.store(true); }

void MediaSearch::Receive(WalkBatch&& batch)
{
    const std::size_t first = list_.rows.size();
    for (MediaRow& row : batch.rows) {
        // Indexes continue across batches: after a first batch of 40 rows, the next batch's rows
        // get 40, 41 and on.
        row.image = static_cast<int>(list_.rows.size());
        list_.rows.push_back(std::move(row));
    }
    // A batch sent on the timer may carry only the examined path; the view is told of rows only
    // when some arrived.
    if (list_.rows.size() > first)
        view_.AppendRows(list_, first);
    if (!batch.examined.empty())
        view_.ShowExamined(batch.examined);
}

void MediaSearch::Finish()
{
    searching_ = false;
    view_.ShowSearching(false);
    // A failed save at the end of a walk reaches the user through onError_, not as an exception.
    Guarded(
        "btnMediaSearchClick", [this] { Save(); }, onError_);
}

void MediaSearch::OpenFile(int row)
{
    if (row < 0 || static_cast<std::size_t>(row) >= list_.rows.size())
        return;
    // Saving comes first, so if it throws, the file is not opened.
    Save();
    const std::string& path = list_.rows[static_cast<std::size_t>(row)].caption;
    if (dm_.DefaultPlayer.empty())
        open.openDocument(path);
    else
        open.startProgram(dm_.DefaultPlayer, path);
}

} // namespace lodgeview

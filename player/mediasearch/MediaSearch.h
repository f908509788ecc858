#pragma once
// The local media search's logic: the list of found video files, the search that fills it on
// the search's own worker thread, the list's file MediaSearch.dat in the installation folder,
// and opening a listed file with a program outside the player. It tells its pane what to show
// through MediaSearchView and runs headless in tests; everything but the walk runs on the
// user-interface thread.
#include "platform/HandlerGuard.h"
#include "platform/Worker.h"
#include "player/mediasearch/MediaList.h"
#include "player/mediasearch/MediaWalk.h"
#include "player/startup/DataModule.h"

#include <atomic>
#include <functional>
#include <string>

namespace lodgeview {

class MediaSearchView {
public:
    virtual ~MediaSearchView() = default;
    // The list was replaced (a search starts, a list was restored).
    virtual void ShowList(const MediaList& list) = 0;
    // Rows from `first` to the end of the list were added.
    virtual void AppendRows(const MediaList& list, std::size_t first) = 0;
    // The search panel: shown with the list disabled while a search runs.
    virtual void ShowSearching(bool searching) = 0;
    virtual void ShowExamined(const std::string& path) = 0;
};

// How a file leaves the player. Failures are not reported.
struct MediaOpenSeams {
    // Opens the file with the desktop's application for its type (xdg-open).
    std::function<void(const std::string& path)> openDocument;
    // Starts `program` detached with `path` as its single argument, without a shell.
    std::function<void(const std::string& program, const std::string& path)> startProgram;
};

class MediaSearch {
public:
    // dm: AppPath (where MediaSearch.dat lives), VideoExtList and DefaultPlayer, read when used.
    // onError: shows the failure of the work a finished search leaves (saving the list).
    MediaSearch(const TDM& dm, MediaSearchView& view, ErrorSink onError);
    // Ends a running walk at its next entry; what it has not handed over is dropped.
    ~MediaSearch();

    const MediaList& List() const { return list_; }
    std::string ListFile() const { return dm_.AppPath + "MediaSearch.dat"; }

    // At start-up: the list of MediaSearch.dat when the file exists and is not empty; any
    // failure leaves the list as it is, silently.
    void Restore();
    // Writes the list to MediaSearch.dat; throws MediaListError.
    void Save() const;

    // btnMediaSearchClick: empties the list and walks `scope` for the files of VideoExtList.
    // Rows and the examined path reach the view in batches; when the walk ends, cancelled or
    // not, the search panel goes and the list is saved. Does nothing while a search runs.
    void StartSearch();
    // btnCancelClick: the walk stops at its next entry and the rows found so far stay.
    void CancelSearch();
    bool Searching() const { return searching_; }
    // Set by CancelSearch, cleared when the next search starts.
    bool SearchCancelled() const { return cancel_.load(); }

    // lvFileListDblClick and btnMediaPlayClick: nothing without a selection (row outside the
    // list); else the list is saved, then the file opened with the desktop's application when
    // DefaultPlayer is empty, else DefaultPlayer started with the file's path.
    void OpenFile(int row);

    // The places searched; tests give their own roots.
    std::function<SearchScope()> scope = LocalSearchScope;
    // Given by the owner: the pane gives the desktop's (DesktopOpenSeams), tests their own.
    MediaOpenSeams open;
    WalkLimits limits;

private:
    void Receive(WalkBatch&& batch);
    void Finish();

    const TDM& dm_;
    MediaSearchView& view_;
    ErrorSink onError_;
    MediaList list_;
    bool searching_ = false;
    // Read by the walk on the worker's thread. A search starts only after the previous walk
    // has ended, so one flag serves every search.
    std::atomic<bool> cancel_{false};
    // Last, so that it ends first: its job and the results it hands over use this object, and
    // they run only while the worker exists.
    Worker worker_;
};

} // namespace lodgeview

// One local media search over a given root, as the pane runs it: the search's logic with its
// walk on the worker thread, batches handed to the main thread, a view that keeps the rows' count
// and the examined path as the pane's label does, and the list saved when the walk ends.
// scripts/bench_mediasearch.sh times it next to find over the same tree.
//
// Usage: bench_mediasearch <root> <list folder> <extension>... Prints the rows found, the
// batches received, the time from the start of the search to its last batch shown (the walk)
// and the time the list then took to be saved.
#include "player/mediasearch/MediaSearch.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <chrono>
#include <cstdio>

namespace lodgeview {
namespace {

class CountingView : public MediaSearchView {
public:
    void ShowList(const MediaList& list) override { rows = list.rows.size(); }
    void AppendRows(const MediaList& list, std::size_t) override { rows = list.rows.size(); }
    // The walk's last batch has been shown; the list is saved next, before control returns to
    // the loop.
    void ShowSearching(bool searching) override
    {
        if (searching)
            return;
        walked = std::chrono::steady_clock::now();
        loop.quit();
    }
    void ShowExamined(const std::string& path) override
    {
        examined = path;
        ++batches;
    }

    std::size_t rows = 0, batches = 0;
    std::string examined;
    std::chrono::steady_clock::time_point walked;
    QEventLoop loop;
};

} // namespace
} // namespace lodgeview

int main(int argc, char** argv)
{
    using namespace lodgeview;
    QCoreApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_mediasearch <root> <list folder> <extension>...\n");
        return 2;
    }
    TDM dm;
    dm.AppPath = std::string(argv[2]) + "/";
    dm.VideoExtList.assign(argv + 3, argv + argc);
    CountingView view;
    bool failed = false;
    MediaSearch search(dm, view, [&](const std::string& message) {
        std::fprintf(stderr, "%s\n", message.c_str());
        failed = true;
    });
    // The PC's own system folders and mount points, as the pane's search has them.
    search.scope = [root = std::string(argv[1])] {
        SearchScope scope = LocalSearchScope();
        scope.roots = {root};
        return scope;
    };

    const auto start = std::chrono::steady_clock::now();
    search.StartSearch();
    view.loop.exec();
    using Ms = std::chrono::duration<double, std::milli>;
    const auto saved = std::chrono::steady_clock::now();
    std::printf("rows %zu batches %zu walk %.1f ms save %.1f ms\n", view.rows, view.batches, Ms(view.walked - start).count(),
                Ms(saved - view.walked).count());
    return failed ? 1 : 0;
}

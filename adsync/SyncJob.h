#pragma once
// The download worker of a sync: fetches every listed file, category by category, into the
// staging folder adv_tmp/logo and then makes it the live set adv (SwapAdFolders). A full disk,
// or a server that cannot be reached or breaks off a transfer (it went away), ends the fetching
// and swaps nothing: a set cut short would replace the live one and, with its version recorded,
// never be completed; the files staged so far stay for the next run. A file the server refuses
// (an HTTP error, no length) is only left out. It runs on a
// Worker thread and never touches a widget. What it reports reaches the thread that made the
// job as Qt signals:
//  - SyncProgress messages go one at a time: the worker sends the next one, and ends, only once
//    that thread has handled the one before. It does not wait for each before going on with the
//    next file, which would add that thread's wake-up to every file. It stops waiting when the
//    job is stopped, so a stop never waits for the user-interface thread.
//  - FileProgress carries the current file's state at its start and end and at most every 25 ms
//    in between; states that thread has not caught up with are merged into one.
//  - SyncDone is posted and is the job's last signal.
#include "adsync/HttpNet.h"
#include "adsync/MVK_XML_EX.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>

namespace lodgeview {

class Worker;

class SyncJob final : public QObject {
    Q_OBJECT
public:
    // folder: the installation folder, which holds adv and adv_tmp.
    explicit SyncJob(std::string folder, HttpNetLimits limits = {});
    ~SyncJob() override;

    // Stops a job under way, then fetches the files of (a copy of) data.
    void Start(const AdListData& data);
    // Ends the job within about a second: a transfer under way is abandoned (its temporary file
    // deleted), the files staged so far stay for the next run, nothing is swapped and nothing
    // more is signalled.
    void Stop();

signals:
    // kind 0: value = the number of files of all categories; kind 1: value = the 1-based
    // number of the file just finished, fetched or not.
    void SyncProgress(int kind, int value);
    // The file being fetched: its NM_FILENAME, its Content-Length and the bytes written.
    void FileProgress(const QString& name, int size, int written);
    // live: the new set is live; false: nothing was replaced.
    void SyncDone(bool live);

private:
    struct FileState {
        std::string name;
        int size = 0;
        int written = 0;
    };
    class Handshake;
    struct Download;

    void Run(Worker& worker, const AdListData& data, const std::atomic<bool>& stopping);
    // DiskFull and ServerGone end the fetching: the set would stay incomplete.
    enum class Fetched { Yes, No, DiskFull, ServerGone };
    Fetched Fetch(Worker& worker, const OsdItem& item, const std::string& staging, const std::atomic<bool>& stopping);
    // Waits until the message before (unhandled) has been handled, then posts this one.
    void Send(Worker& worker, int kind, int value, const std::atomic<bool>& stopping,
              std::shared_ptr<Handshake>& unhandled);
    void ReportFile(Worker& worker, const DownloadProgress& progress, const std::string& name);
    static void OnDownloadProgress(void* context, std::int32_t reserved, const DownloadProgress* progress);

    const std::string folder_;
    const HttpNetLimits limits_;
    std::mutex fileMutex_;
    FileState file_;
    std::chrono::steady_clock::time_point fileReported_;
    bool filePending_ = false;
    std::unique_ptr<Worker> worker_;
};

} // namespace lodgeview

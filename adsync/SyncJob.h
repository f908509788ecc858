#pragma once
// The download worker of a sync: empties the staging folder adv_tmp, fetches every listed file,
// category by category, into adv_tmp/logo and then makes it the live set adv (SwapAdFolders).
// A file that fails (the server refuses it or cannot be reached, the transfer breaks off, stalls
// or passes the file's deadline) is left out and the others go on; the whole sync ends within
// the limits' syncTotal. A full disk ends the fetching and swaps nothing: every later file would
// fail as well, and a set cut short would replace the whole live one. It runs on a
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

    // Stops a job under way, then fetches the files of data, which nobody changes meanwhile.
    void Start(std::shared_ptr<const AdListData> data);
    // Ends the job within about a second: a transfer under way is abandoned (its temporary file
    // deleted), nothing is swapped and nothing more is signalled.
    void Stop();

signals:
    // kind 0: value = the number of files of all categories; kind 1: value = the 1-based
    // number of the file just finished, fetched or not.
    void SyncProgress(int kind, int value);
    // The file being fetched: its NM_FILENAME, its Content-Length and the bytes written.
    void FileProgress(const QString& name, int size, int written);
    // live: the new set is live; false: nothing was replaced. complete: every listed file is
    // live, or none was listed.
    void SyncDone(bool live, bool complete);

private:
    struct FileState {
        std::string name;
        int size = 0;
        int written = 0;
    };
    class Handshake;
    struct Download;

    void Run(Worker& worker, const AdListData& data, const std::atomic<bool>& stopping);
    // DiskFull ends the fetching.
    enum class Fetched { Yes, No, DiskFull };
    // One file, given up at the earlier of its own deadline and syncEnd.
    Fetched Fetch(Worker& worker, const OsdItem& item, const std::string& staging, Deadline syncEnd,
                  const std::atomic<bool>& stopping);
    // Waits until the message before (unhandled) has been handled, then posts this one.
    void Send(Worker& worker, int kind, int value, const std::atomic<bool>& stopping, std::shared_ptr<Handshake>& unhandled);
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

#include "adsync/SyncJob.h"

#include "adsync/DebugTrace.h"
#include "adsync/Folders.h"
#include "adsync/LocalSync.h"
#include "platform/CodePage.h"
#include "platform/Text.h"
#include "platform/Worker.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>

namespace lodgeview {
namespace {

// A file's progress reaches the window and the debug output at its start and end and at most
// this often in between: every kilobyte of a fast download would cost more than the download.
constexpr auto kFileReportInterval = std::chrono::milliseconds(25);

// Addresses go out in the wire code page, as the server wrote them.
std::string WireText(const std::string& utf8)
{
    try {
        return Utf8ToCp949(utf8);
    } catch (const CodePageError&) {
        return utf8;
    }
}

} // namespace

// A progress message's hand-over: the user-interface thread marks it handled; the worker waits
// for that, or for its stop flag.
class SyncJob::Handshake {
public:
    void Done()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        handled_.notify_all();
    }
    void Wait(const std::atomic<bool>& stopping)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!done_ && !stopping)
            handled_.wait_for(lock, std::chrono::milliseconds(50));
    }

private:
    std::mutex mutex_;
    std::condition_variable handled_;
    bool done_ = false;
};

// The context of one file's progress callback.
struct SyncJob::Download {
    SyncJob* job;
    Worker* worker;
    std::string name;
};

SyncJob::SyncJob(std::string folder, HttpNetLimits limits) : folder_(std::move(folder)), limits_(limits) {}

SyncJob::~SyncJob() { Stop(); }

void SyncJob::Start(std::shared_ptr<const AdListData> data)
{
    Stop();
    {
        std::lock_guard<std::mutex> lock(fileMutex_);
        file_ = {};
        filePending_ = false;
    }
    worker_ = std::make_unique<Worker>();
    Worker* worker = worker_.get();
    worker->Post([this, worker, data = std::move(data)](const std::atomic<bool>& stopping) { Run(*worker, *data, stopping); });
}

void SyncJob::Stop() { worker_.reset(); }

void SyncJob::Run(Worker& worker, const AdListData& data, const std::atomic<bool>& stopping)
{
    const Deadline syncEnd = std::chrono::steady_clock::now() + limits_.syncTotal;
    // Files left by a run that was stopped came from a list that may be another one now, or
    // may be cut short: each sync fetches every file anew.
    const std::string staging = folder_ + "/adv_tmp";
    std::error_code ec;
    std::filesystem::remove_all(staging, ec);
    if (ec) {
        DebugTrace("%s cannot be emptied: %s", staging.c_str(), ec.message().c_str());
        worker.PostResult([this] { emit SyncDone(false, false); });
        return;
    }

    MakeDirectory(staging);

    const int total = static_cast<int>(CountFiles(data));
    std::shared_ptr<Handshake> unhandled;
    Send(worker, 0, total, stopping, unhandled);

    int index = 0, good = 0;
    bool diskFull = false;
    for (const std::string& category : data.categoryOrder) {
        const auto found = data.categories.find(category);
        if (found == data.categories.end())
            continue;
        for (const OsdItem& item : found->second) {
            if (stopping)
                return;
            if (diskFull)
                break;
            ++index;
            const Fetched fetched = Fetch(worker, item, staging, syncEnd, stopping);
            good += fetched == Fetched::Yes;
            diskFull = fetched == Fetched::DiskFull;
            Send(worker, 1, index, stopping, unhandled);
        }
    }
    unhandled->Wait(stopping);
    if (stopping)
        return;
    // With the disk full the set would be cut short at an arbitrary file, and every later file
    // would fail too: the live set stays whole instead.
    const bool live = !diskFull && good > 0 && SwapAdFolders(folder_ + "/adv", staging);
    const bool complete = good == total && (live || total == 0);
    worker.PostResult([this, live, complete] { emit SyncDone(live, complete); });
}

SyncJob::Fetched SyncJob::Fetch(Worker& worker, const OsdItem& item, const std::string& staging, Deadline syncEnd,
                                const std::atomic<bool>& stopping)
{
    const std::string localPath = Field(item, "NM_LOCALPATH");
    const std::optional<std::string> relative = LogoRelativePath(localPath);
    if (!relative) {
        DebugTrace("%s: refused, not a file below the logo folder", localPath.c_str());
        return Fetched::No;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= syncEnd) {
        DebugTrace("%s: not fetched, the sync's %lld s are over", localPath.c_str(),
                   static_cast<long long>(limits_.syncTotal.count()));
        return Fetched::No;
    }
    // The allowance plus the announced size at the floor rate, in seconds, within the sync's end.
    const long long size = std::max(0LL, TextToInteger(Field(item, "FILE_SIZE")));
    const long long total = limits_.syncTotal.count();
    const long long atFloorRate = std::min(size / std::max(1LL, limits_.floorRate), total);
    const long long seconds = std::min(atFloorRate + limits_.fileAllowance.count(), total);
    const Deadline deadline = std::min(syncEnd, now + std::chrono::seconds(seconds));

    const std::string local = staging + "/logo/" + *relative;
    MakePathFolders(local);
    Download context{this, &worker, Field(item, "NM_FILENAME")};
    CMVK_HTTPNet net(OnDownloadProgress, &context, &stopping, limits_);
    if (net.DownloadFile(WireText(Field(item, "NM_URL")), local, deadline))
        return Fetched::Yes;
    DebugTrace("%s", net.GetErrorText().c_str());
    return net.ErrorCode() == kDiskFullError ? Fetched::DiskFull : Fetched::No;
}

void SyncJob::Send(Worker& worker, int kind, int value, const std::atomic<bool>& stopping, std::shared_ptr<Handshake>& unhandled)
{
    if (unhandled)
        unhandled->Wait(stopping);
    const auto handshake = std::make_shared<Handshake>();
    worker.PostResult([this, kind, value, handshake] {
        struct Handled {
            Handshake& handshake;
            ~Handled() { handshake.Done(); }
        } handled{*handshake};
        emit SyncProgress(kind, value);
    });
    unhandled = handshake;
}

void SyncJob::ReportFile(Worker& worker, const DownloadProgress& progress, const std::string& name)
{
    const auto now = std::chrono::steady_clock::now();
    bool post;
    {
        std::lock_guard<std::mutex> lock(fileMutex_);
        if (progress.kind == 0)
            file_ = {name, progress.value, 0};
        else
            file_.written = progress.value;
        if (progress.kind != 0 && progress.value < file_.size && now - fileReported_ < kFileReportInterval)
            return;
        fileReported_ = now;
        post = !filePending_;
        filePending_ = true;
    }
    if (progress.kind == 0)
        DebugTrace("%s =>range: 0~%d\n", name.c_str(), progress.value);
    else
        DebugTrace("%s => pos: %d\n", name.c_str(), progress.value);
    if (!post)
        return;
    worker.PostResult([this] {
        FileState state;
        {
            std::lock_guard<std::mutex> lock(fileMutex_);
            state = file_;
            filePending_ = false;
        }
        emit FileProgress(QString::fromStdString(state.name), state.size, state.written);
    });
}

void SyncJob::OnDownloadProgress(void* context, std::int32_t, const DownloadProgress* progress)
{
    if (!context || !progress)
        return;
    const auto* download = static_cast<const Download*>(context);
    download->job->ReportFile(*download->worker, *progress, download->name);
}

} // namespace lodgeview

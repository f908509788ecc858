// Stand-in for the auto-updater RVAU, which is outside the system: the development kit's
// installation needs something at AutoUpdate/RVAU for the server finder to start. It records
// how it was started and, when asked, goes on as the real updater does by starting RVDM from
// the installation folder (its own folder's parent) with its command line unchanged.
//
// Each start appends one line to the file named by $RVAU_RECORD (default: RVAU.args beside the
// program): the start time in nanoseconds of the system clock, then each argument, all
// separated by tabs. With $RVAU_START_RVDM=1 and an RVDM in the installation folder it starts
// that RVDM.
#include "platform/AppPaths.h"
#include "platform/ProgramStart.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace {

long long SystemClockNs()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

} // namespace

int main(int argc, char** argv)
{
    const long long started = SystemClockNs();
    const std::vector<std::string> args(argv + 1, argv + argc);
    const std::string folder = lodgeview::ExecutableFolder();

    std::string line = std::to_string(started);
    for (const std::string& arg : args)
        line += "\t" + arg;
    line += "\n";
    std::string record = Environment("RVAU_RECORD");
    if (record.empty())
        record = folder + "RVAU.args";
    // One write of a short line to a file opened for appending: starts never interleave.
    const int fd = ::open(record.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
        std::perror(("RVAU stand-in: " + record).c_str());
        return 1;
    }
    ::close(fd);

    if (Environment("RVAU_START_RVDM") == "1") {
        const std::string rvdm = (std::filesystem::path(folder).parent_path().parent_path() / "RVDM").string();
        if (::access(rvdm.c_str(), X_OK) == 0 && lodgeview::StartDetached(rvdm, args) != 0) {
            std::fprintf(stderr, "RVAU stand-in: cannot start %s\n", rvdm.c_str());
            return 1;
        }
    }
    return 0;
}

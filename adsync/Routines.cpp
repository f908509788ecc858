/*
 * Creates folders, finds the executable's folder, reads leading integers from text and writes
 * formatted debug lines tagged with their source site. The folder routines swallow every
 * filesystem error and report failure only for an empty argument. The integer reader stops at the
 * first non-digit and clamps at the long long limit. Each trace is formatted in two passes, first
 * to measure and then to fill, before being handed to TraceWithSite.
 */
#include "adsync/Routines.h"

#include "platform/AppPaths.h"
#include "platform/SiteTrace.h"

#include <cstdarg>
#include <cstdio>
#include <errno.h>
#include <filesystem>
#include <limits>

namespace lodgeview {

bool MakeDirectory(const std::string& folder)
{
    if (folder.empty())
        return false;
    std::error_code ec;
    // The error_code overload never throws; ec is dropped, so creation failures go unreported.
    std::filesystem::create_directories(folder, ec);
    return true;
}

std::string GetFolderPart(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool MakePathFolders(const std::string& filePath)
{
    const std::string folder = GetFolderPart(filePath);
    if (!folder.empty())
        MakeDirectory(folder);
    return true;
}

std::string GetExeFolder()
{
    std::string folder = ExecutableFolder();
    // The size check keeps a lone "/" intact, and "/opt/app//" becomes "/opt/app".
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

std::string NgtvIniPath(const std::string& folder) { return folder + "/NGTV.INI"; }

std::string GetAppName() { return program_invocation_short_name; }

long long TextToInteger(const std::string& text)
{
    std::size_t i = text.find_first_not_of(" \t\r\n\v\f");
    if (i == std::string::npos)
        return 0;
    const bool negative = text[i] == '-';
    if (text[i] == '-' || text[i] == '+')
        ++i;
    constexpr long long kMax = std::numeric_limits<long long>::max();
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const int digit = text[i] - '0';
        // The check clamps before overflowing: with value 922337203685477580 and digit 8, (kMax -
        // 8) / 10 is 922337203685477579, so value becomes kMax and stays there. A negative result
        // is then -kMax.
        value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
    }
    return negative ? -value : value;
}

void DebugTraceAt(const char* file, int line, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    // This first pass consumes args and only measures, so the second pass needs the copy.
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text(length > 0 ? std::size_t(length) : 0, '\0');
    if (length > 0)
        std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    TraceWithSite(text, file, line);
}

} // namespace lodgeview

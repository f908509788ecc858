#pragma once
// Test fixture of OvlSync: an installation folder whose NGTV.INI names the substitute server,
// and that server on loopback serving the ad pictures of a folder of the test's own.
#include "SampleVodServer.h"
#include "TempFolder.h"

#include "adsync/AdList.h"
#include "adsync/MVK_XML_EX.h"
#include "player/config/IniFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace lodgeview::test {

// Short limits, so that a stalled or late transfer fails within the test's patience.
inline HttpNetLimits TestLimits()
{
    HttpNetLimits limits;
    limits.connect = std::chrono::seconds(2);
    limits.stall = std::chrono::seconds(1);
    limits.pageTotal = std::chrono::seconds(5);
    limits.fileAllowance = std::chrono::seconds(2);
    limits.floorRate = 1 << 20;
    limits.syncTotal = std::chrono::seconds(30);
    return limits;
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadFile(const std::filesystem::path& path) { return test::ReadTestFile(path); }

// Every file below folder, relative, sorted; hidden ones included; none for a missing folder.
inline std::vector<std::string> Files(const std::filesystem::path& folder)
{
    std::vector<std::string> files;
    std::error_code ec;
    for (std::filesystem::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file())
            files.push_back(it->path().lexically_relative(folder).string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

class AdSyncTest : public ::testing::Test {
protected:
    AdSyncTest() : server_(std::make_unique<SampleVodServer>(pictures_.path().string())) {}

    void SetUp() override
    {
        WriteIniText(Ini(), "SERVER", "IP", "127.0.0.1");
        WriteIniText(Ini(), "HTTP", "PORT", std::to_string(server_->server().Port()));
    }

    std::string Folder() const { return install_.path().string(); }
    std::string Ini() const { return Folder() + "/NGTV.INI"; }
    std::filesystem::path Live(const std::string& relative = "") const { return install_.path() / "adv/logo" / relative; }
    std::filesystem::path Staged(const std::string& relative = "") const { return install_.path() / "adv_tmp/logo" / relative; }
    // A picture the server lists under category at path (folders separated by "/").
    void Picture(const std::string& category, const std::string& path, const std::string& bytes) const
    {
        WriteFile(pictures_.path() / category / path, bytes);
    }
    std::string Url(const std::string& path) const { return server_->Url(path); }
    devserver::VodServer& Server() { return server_->server(); }
    // Requests the server answered for paths starting with prefix.
    int Requests(const std::string& prefix)
    {
        int n = 0;
        for (const devserver::LogEntry& entry : Server().Log().Entries())
            n += entry.path.compare(0, prefix.size(), prefix) == 0;
        return n;
    }
    // The server's current list, read as OvlSync reads it.
    AdListData ServerList()
    {
        std::string text;
        AdListData data;
        EXPECT_TRUE(RequestAdList(Folder(), text, TestLimits()));
        EXPECT_TRUE(ParseAdList(text, data));
        return data;
    }

    TempFolder install_;
    TempFolder pictures_;
    std::unique_ptr<SampleVodServer> server_;
};

} // namespace lodgeview::test

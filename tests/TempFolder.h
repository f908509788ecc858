#pragma once
// Test fixture: a fresh folder under the system temporary folder, removed with all it holds.
#include "platform/WholeFile.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>

namespace lodgeview::test {

// The files tests read are their own or the programs' they test: the bound only keeps a wild
// one from filling the memory.
inline constexpr std::size_t kMaxTestFileBytes = std::size_t(1) << 30;

// The bytes of a file; "" when it cannot be read.
inline std::string ReadTestFile(const std::filesystem::path& path)
{
    return ReadWholeFile(path.string(), kMaxTestFileBytes).bytes;
}

class TempFolder {
public:
    TempFolder() : TempFolder(std::filesystem::temp_directory_path()) {}
    // A fresh folder under parent.
    explicit TempFolder(const std::filesystem::path& parent)
    {
        std::string pattern = (parent / "lodgeview-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot create a temporary folder");
        path_ = pattern;
    }
    ~TempFolder()
    {
        // Tests leave read-only folders behind; without write permission they cannot be emptied.
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        for (std::filesystem::recursive_directory_iterator it(path_, ec), end; !ec && it != end; it.increment(ec)) {
            if (it->is_directory(ec) && !it->is_symlink(ec))
                std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                             ec);
        }
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string Path(const std::string& name) const { return (path_ / name).string(); }

    void Put(const std::string& name, const std::string& bytes) const
    {
        std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
        out << bytes;
        if (!out.flush())
            throw std::runtime_error("cannot write " + Path(name));
    }
    std::string Get(const std::string& name) const
    {
        WholeFile file = ReadWholeFile(Path(name), kMaxTestFileBytes);
        if (!file.opened)
            throw std::runtime_error("cannot read " + Path(name));
        return std::move(file.bytes);
    }
    // Names of the entries directly in the folder, hidden ones included.
    std::set<std::string> Names() const
    {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path_))
            names.insert(entry.path().filename().string());
        return names;
    }

private:
    std::filesystem::path path_;
};

} // namespace lodgeview::test

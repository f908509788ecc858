#pragma once
// What the fuzz targets share: the input as text, and a private scratch folder for the readers
// that take a file name. Nothing here carries state from one input to the next: a file is
// written whole before each use.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace lodgeview::fuzz {

inline std::string Text(const std::uint8_t* data, std::size_t size)
{
    return std::string(reinterpret_cast<const char*>(data), size);
}

// A folder of this process's own under $TMPDIR (default /tmp), made on first use; the fuzzer
// runs inputs one after another in one thread, so its files are never shared.
inline const std::string& ScratchFolder()
{
    static const std::string folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/lodgeview-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data()))
            std::abort();
        return pattern;
    }();
    static const bool removedAtExit = [] {
        return std::atexit([] {
                   std::error_code ignored;
                   std::filesystem::remove_all(folder, ignored);
               }) == 0;
    }();
    (void)removedAtExit;
    return folder;
}

// Writes bytes to name in the scratch folder, replacing what it held; returns the path.
inline std::string PutFile(const std::string& name, const std::string& bytes)
{
    const std::string path = ScratchFolder() + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush())
        std::abort();
    return path;
}

} // namespace lodgeview::fuzz

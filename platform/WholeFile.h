#pragma once
// Reading a whole file, bounded: files written by other programs (or by anyone on the machine)
// are hostile, so a read never takes more than the caller's limit of memory, and never waits
// for a pipe's writer.
#include <sys/types.h>

#include <cstddef>
#include <string>

namespace lodgeview {

struct WholeFile {
    std::string bytes;           // what was read: at most maxBytes + 1 bytes
    bool opened = false;         // false: the file could not be opened (error says why)
    bool regular = false;        // a regular file (not a folder, pipe, device...)
    bool overLimit = false;      // the file holds more than maxBytes; bytes then holds only a part
    int error = 0;               // errno of the failed open, fstat or read; 0 when all went well
    mode_t mode = 0;             // the file's permission bits
    unsigned long long size = 0; // the size the file had when it was opened

    // Read to the end without error and within the limit.
    bool Complete() const { return opened && error == 0 && !overLimit; }
};

// Reads the file at path to its end, or until it holds more than maxBytes. The file is opened
// without blocking (a pipe without writer reads as empty, one with a writer that has not written
// fails with EAGAIN); a file that grows while it is read stops at the limit too.
WholeFile ReadWholeFile(const std::string& path, std::size_t maxBytes);

} // namespace lodgeview

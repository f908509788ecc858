// Test helper: a writer of one INI file through the INI layer, until it is killed.
//   ini_writer <file> <name>
// Sets [Writers] <name>_<i> = i for i = 0, 1, 2, ... and, once each write has returned, prints
// "<i>\n" on standard output, so that the test knows which keys were committed.
#include "player/config/IniFile.h"

#include <unistd.h>

#include <string>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    for (long i = 0;; ++i) {
        lodgeview::WriteIniText(argv[1], "Writers", std::string(argv[2]) + "_" + std::to_string(i), std::to_string(i));
        const std::string line = std::to_string(i) + "\n";
        if (::write(STDOUT_FILENO, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
            return 1;
    }
}

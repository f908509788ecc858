/*
 * Splits a Windows-style parameter text into arguments, and starts a program from such a list with
 * posix_spawnp in a new session. It returns the spawn error rather than waiting for the child.
 */
#include "platform/ProgramStart.h"

#include <spawn.h>
#include <unistd.h>

namespace lodgeview {

std::vector<std::string> SplitCommandLine(const std::string& text)
{
    std::vector<std::string> arguments;
    std::string current;
    // inArgument records that a quote or a character was seen, so a lone pair of quotes ("\"\"")
    // still yields one empty argument.
    bool inArgument = false, quoted = false;
    for (const char c : text) {
        if (c == '"') {
            quoted = !quoted;
            inArgument = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inArgument)
                arguments.push_back(current);
            current.clear();
            inArgument = false;
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (inArgument)
        arguments.push_back(current);
    return arguments;
}

int StartDetached(const std::string& program, const std::vector<std::string>& arguments)
{
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv points into words, which lives until the function returns; data() of a non-const string
    // gives the char* that argv needs.
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid;
    // The pid is not kept, because the child is never waited for.
    const int error = posix_spawnp(&pid, program.c_str(), nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    return error;
}

} // namespace lodgeview

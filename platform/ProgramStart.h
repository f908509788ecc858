#pragma once
// Starting another program of the installation as a shell's "open" does: detached,
// with a parameter text, never waited for.
#include <string>
#include <vector>

namespace lodgeview {

// The arguments a Windows command line's parameter text stands for: blanks and tabs separate,
// double quotes group (and are dropped). "a  b" gives {"a", "b"}, "\"a b\" c" {"a b", "c"},
// "a " {"a"}.
std::vector<std::string> SplitCommandLine(const std::string& text);

// Starts program (a path, or a name looked up in PATH) with arguments as a process of its own,
// in a session of its own, so that it outlives the caller and a signal to the caller's process
// group; nobody waits for it. Returns 0, or the error number when it could not be started (no
// such file, not executable).
int StartDetached(const std::string& program, const std::vector<std::string>& arguments);

} // namespace lodgeview

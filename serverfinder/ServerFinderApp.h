#pragma once
// The owner of RVSC: checks the start command and the installation path before anything else,
// then builds the settings, the HTTP client, the clock, the window and the search, connects
// them and runs the event loop.

namespace lodgeview::serverfinder {

// Makes the QApplication itself, only once the start is allowed: a wrong command line or a
// missing installation path ends the program at once with no window, request or write.
int RunServerFinder(int argc, char** argv);

} // namespace lodgeview::serverfinder

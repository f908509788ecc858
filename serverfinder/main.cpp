// RVSC: the room PC's server finder. Parameter: "Tavira Start". Makes sure NGTV.INI names a VOD
// server that answers, searching the network for one when it does not, and starts the updater
// with the server's address and HTTP port.
#include "serverfinder/ServerFinderApp.h"

int main(int argc, char** argv) { return lodgeview::serverfinder::RunServerFinder(argc, argv); }

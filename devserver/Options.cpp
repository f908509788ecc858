/*
 * Turns the program's argument list into a CommandLine: flags for help and catalogue printing,
 * plus ServerOptions built from the other options. Each option is matched by name; its value comes
 * from an inline "=" part or from the next argument. Faults, announce targets and autoplay
 * settings are handed to their own parsers. Any problem throws std::invalid_argument. HelpText
 * exposes the usage text, which describes the same options, endpoints and fault switches.
 */
#include "devserver/Options.h"

#include "devserver/Settings.h"

#include <stdexcept>

namespace lodgeview::devserver {
namespace {

// The usage text that HelpText returns. The option list has to match the branches of
// ParseCommandLine, and the fault list has to match the kind table and defaults in Faults.cpp, or
// the help will describe settings that are refused or missing.
constexpr char kHelp[] = R"(Usage: vodserver [options]

The project's substitute VOD server for development, tests and the demo. It answers the room
terminals as the building's server does: the enciphered service commands, the menu, mini-window,
cartoon and purchase pages, the movie streams, the ad/OSD list with its pictures, and UDP
announcements. It logs every request and can be told to fail.

On start it prints one line to standard output, then serves until SIGINT or SIGTERM:
  vodserver listening host=127.0.0.1 port=8080

Options:
  --host ADDR             listening address (default 127.0.0.1); use 127.0.0.2 and so on to run
                          several servers on one port, as the server finder expects
  --port N                HTTP port (default 8080, the terminals' default); 0 takes a free port
  --media DIR             folder of the clips (default devserver-media beside the executable,
                          which the build fills through scripts/gen_sample_media.sh)
  --adv DIR               folder of the ad/OSD pictures (default DIR/adv of --media)
  --catalogue FILE        XML catalogue of titles (default: the built-in one)
  --print-catalogue       print the built-in catalogue, a starting point for a file, and exit
  --connect-count N       the load figure IF-ONS-37 answers, replacing the catalogue's
  --log FILE              append every request to FILE as a JSON line
  --fault NAME[,K=V...]   switch a fault on from the start (repeatable; see below)
  --announce [HOST:]PORT  send UDP announcements to HOST (default 127.0.0.1) and PORT
  --announce-interval MS  time between announcements (default 1000)
  --autoplay ID[,delay=MS][,every=MS][,purchase=WHAT]   the column menu page (new_movie.do)
                          plays title ID by itself: MS (default 3000) after each load its script
                          sets the title's play command as a click on the title does; an unknown
                          ID is an error. Several IDs joined by "/" are clicked in turn, every=MS
                          repeats the click (0: once), purchase=confirm|cancel|alternate makes
                          the purchase page decide by itself 1 s after its load
  -h, --help              show this text and exit

Endpoints (http://HOST:PORT):
  /ZUVU_SCS/pcs.do, /ZUVU_SCS/scs.do   service commands IF-SCS-14, -15, -17, -23, IF-VLC-04,
                          -07, -30 (pcs.do), IF-ONS-37, -43 (scs.do); enciphered replies
  /ZUVU_SCS/adv.do?CMD=IF-ADV-01       ad/OSD list (plain XML in CP949); its files under
                          /ZUVU_SCS/adv/<CATEGORY>/<path>
  /ZUVU_MS/pc/movie.do, /ZUVU_MS/pc/new_movie.do   menu pages (click: TAVIRA_VIDEO= command)
  /ZUVU_MS/redirect.do?id_ban=21|22    mini-window banner and poster
  /ZUVU_MS/cartoon.do?CMD=IF_001       cartoon reply (plain XML with URL)
  /service/purchase/MVK_PURCHASE_INFO.PHP?NO_ROOM=&CONTENT_ID=&ID_MAC=   purchase page
  /media/<clip>?ID_MOVIE=...[&POS=fraction][&MAC=...]   MPEG-TS streams, from POS on

Control API (GET; never logged, never affected by faults):
  /_control/log[?since=SEQ]         the request log as JSON lines, 4 MiB at a time
  /_control/log/clear               empty the in-memory log
  /_control/fault?name=NAME[&K=V]   switch a fault on; name=none switches all off
  /_control/faults                  the faults switched on, as JSON
  /_control/announce?port=N[&host=ADDR][&interval=MS]   start announcements; ?stop=1 ends them
  /_control/autoplay?id=ID[&delay=MS][&every=MS][&purchase=WHAT]   switch autoplay on (400 for an unknown ID);
                          ?stop=1 or id=none switches it off; answers the setting as JSON

Faults (K=V settings in brackets):
  refuse [ms]                 close the listening socket for ms (default 3000)
  delay [ms]                  wait ms (default 2000) before each reply
  http-error [status]         answer with an HTTP error (default 500)
  broken-base64               enciphered replies that decode to no whole cipher block
  broken-xml                  XML replies without their last end tag
  no-success [code]           XML replies with MESSAGE not SUCCESS and CODE (default E900)
  no-length                   replies without Content-Length, ended by closing the connection
  cut-short                   close the connection after half of the Content-Length
  slow [rate]                 send bodies at rate bytes per second (default 65536)
  All but refuse also take match=CMD (e.g. match=IF-SCS-14) or match=/path-prefix, and count=N
  (only the next N matching requests).
)";

// Gives the option's value and, when it is not inline, consumes the next argument. For
// ["--port","9000"] at i=0, i moves to 1 and "9000" is returned, so the loop's ++i skips past it.
std::string Value(const std::vector<std::string>& args, std::size_t& i, const std::string& option, const std::string& inlineValue,
                  bool hasInline)
{
    if (hasInline)
        return inlineValue;
    // A missing value is an error. A following argument that itself starts with "--" is still
    // taken as the value.
    if (i + 1 >= args.size())
        throw std::invalid_argument("option " + option + " needs a value");
    return args[++i];
}

} // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args)
{
    CommandLine line;
    ServerOptions& o = line.options;
    // Kept aside until the loop ends, so --announce-interval may come before or after --announce.
    std::optional<long> interval;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string option = args[i], inlineValue;
        const std::size_t equals = option.find('=');
        // Only "--" options are split, at their first '='. "--fault=delay,ms=5" becomes option
        // "--fault" with value "delay,ms=5". A short form such as "-h=1" is not split and is
        // rejected as unknown.
        const bool hasInline = option.rfind("--", 0) == 0 && equals != std::string::npos;
        if (hasInline) {
            inlineValue = option.substr(equals + 1);
            option.erase(equals);
        }
        // Evaluated only by options that need a value, so i advances only for them.
        auto value = [&] { return Value(args, i, option, inlineValue, hasInline); };

        // The flag options never call value(), so an inline part such as "--help=x" is ignored.
        if (option == "-h" || option == "--help")
            line.help = true;
        else if (option == "--print-catalogue")
            line.printCatalogue = true;
        else if (option == "--host")
            o.host = value();
        else if (option == "--port")
            o.port = WholeSetting("option " + option, value(), 0, 65535);
        else if (option == "--media")
            o.mediaFolder = value();
        else if (option == "--adv")
            o.adFolder = value();
        else if (option == "--catalogue")
            o.catalogueFile = value();
        else if (option == "--connect-count")
            o.connectCount = WholeSetting("option " + option, value(), 0, 999999999);
        else if (option == "--log")
            o.logFile = value();
        else if (option == "--fault")
            o.faults.push_back(ParseFault(value()));
        else if (option == "--announce")
            o.announce = ParseAnnounceTarget(value());
        else if (option == "--autoplay")
            o.autoplay = ParseAutoplay(value());
        else if (option == "--announce-interval")
            interval = WholeSetting("option " + option, value(), 10, 3600000);
        else
            throw std::invalid_argument("unknown option " + args[i]);
    }
    if (interval) {
        // An interval without a target is an error rather than being ignored.
        if (!o.announce)
            throw std::invalid_argument("option --announce-interval needs --announce");
        o.announce->interval = std::chrono::milliseconds(*interval);
    }
    return line;
}

// Returns the static array, which lasts for the whole program.
const char* HelpText() { return kHelp; }

} // namespace lodgeview::devserver

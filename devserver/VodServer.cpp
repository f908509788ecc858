/*
 * Runs the substitute server's HTTP side. The constructor resolves the options and loads the
 * catalogue and clips into the desks. MakeHttpServer maps each path pattern onto a desk through
 * Serve, and the control prefix onto Control. Serve takes the request's fault switches, asks the
 * route for a reply, sleeps for delays, encodes the reply, answers a single Range, logs the
 * request and hands the bytes to Send. Start binds and runs ServeLoop on its own thread, which
 * listens until stopped and, after a refuse fault, waits out refuseUntil_ and binds a fresh server
 * on the same port; mutex_ guards the listener state it shares with Stop and SetFault.
 */
#include "devserver/VodServer.h"

#include "devserver/ByteRange.h"
#include "devserver/GuardedHttp.h"
#include "platform/AppPaths.h"
#include "platform/Text.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <utility>

namespace lodgeview::devserver {
namespace {

// Upper bound on each write a content provider makes, and the piece size when no Slow fault sets a
// rate.
constexpr std::size_t kChunk = 64 * 1024;
// Control strips this many characters from the path, so it must agree with the "/_control/.*"
// route registered in MakeHttpServer.
constexpr char kControlPrefix[] = "/_control/";

// Fills in empty folder options; the ad folder default is derived after the media folder's, so an
// unset ad folder follows whatever media folder was resolved.
ServerOptions Resolved(ServerOptions options)
{
    if (options.mediaFolder.empty())
        options.mediaFolder = ExecutableFolder() + "devserver-media";
    if (options.adFolder.empty())
        options.adFolder = options.mediaFolder + "/adv";
    return options;
}

Catalogue LoadCatalogue(const ServerOptions& options)
{
    // An empty catalogue file selects the built-in catalogue; otherwise whatever FromFile throws
    // propagates out of the constructor.
    Catalogue catalogue = options.catalogueFile.empty() ? Catalogue::Default() : Catalogue::FromFile(options.catalogueFile);
    // A connect count given in the options overrides the one the catalogue carries.
    if (options.connectCount)
        catalogue.connectCount = *options.connectCount;
    return catalogue;
}

// The Host header, when it can safely stand in the addresses the replies hand out.
bool UsableHost(const std::string& host)
{
    return !host.empty() && host.size() <= 255 && std::all_of(host.begin(), host.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               (c != '\0' && std::strchr(".-:[]", c) != nullptr);
    });
}

// The reply's bytes from range.first on, range.length of them, with the status already settled.
void Send(httplib::Response& res, const WireReply& wire, const RangeAnswer& range, const std::vector<Fault>& faults)
{
    res.status = wire.status;
    if (!range.contentRange.empty())
        res.set_header("Content-Range", range.contentRange);
    // The shared buffer is captured by the providers so the bytes stay alive while httplib pulls
    // them after this function has returned.
    const std::shared_ptr<const std::string> bytes = wire.bytes;
    // wire.offset skips a prefix of the buffer that is not body; with offset 10 and range.first
    // 100 the body starts at buffer byte 110.
    const std::size_t begin = wire.offset + range.first;
    const std::size_t length = range.length;
    if (HasFault(faults, FaultKind::NoLength)) {
        // The end of the body is the end of the connection: once everything is written the
        // provider fails, which makes httplib close instead of waiting for the next request.
        res.set_header("Connection", "close");
        // at counts the bytes already written; each call writes at most kChunk, and returning
        // false at the end is what ends the response.
        res.set_content_provider(wire.contentType, [bytes, begin, length](std::size_t at, httplib::DataSink& sink) {
            if (at >= length)
                return false;
            return sink.write(bytes->data() + begin + at, std::min(kChunk, length - at));
        });
    } else if (length == 0) {
        res.set_content("", wire.contentType);
    } else {
        // CutShort still announces the full length but sends only half: with length 1001 the limit
        // is 500, leaving 501 bytes the client waits for.
        const std::size_t limit = HasFault(faults, FaultKind::CutShort) ? length / 2 : length;
        // A slow body goes out in pieces of a tenth of a second's worth.
        const auto slow = std::find_if(faults.begin(), faults.end(), [](const Fault& f) { return f.kind == FaultKind::Slow; });
        // Only the first Slow fault counts; its rate is in bytes per second, as the sleep below
        // shows. A rate of 50000 gives pieces of 5000 bytes; a rate of 5 gives pieces of 1 byte.
        const std::size_t rate = slow == faults.end() ? 0 : std::size_t(slow->rate);
        const std::size_t piece = rate ? std::max<std::size_t>(rate / 10, 1) : kChunk;
        res.set_content_provider(length, wire.contentType,
                                 [bytes, begin, limit, rate, piece](std::size_t at, std::size_t want, httplib::DataSink& sink) {
                                     // Past the limit the connection closes short of Content-Length.
                                     if (at >= limit)
                                         return false;
                                     // The piece is the smallest of what httplib asks for, what
                                     // remains before the limit, kChunk and the slow piece.
                                     const std::size_t n = std::min({want, limit - at, kChunk, piece});
                                     if (rate)
                                         std::this_thread::sleep_for(std::chrono::microseconds(n * 1000000 / rate));
                                     return sink.write(bytes->data() + begin + at, n);
                                 });
    }
}

// A control request's settings: every query parameter but the one that names the switch.
std::map<std::string, std::string> SettingsBeside(const Query& params, const std::string& nameKey)
{
    // A key given twice keeps the value iterated last.
    std::map<std::string, std::string> settings;
    for (const auto& [key, value] : params) {
        if (key != nameKey)
            settings[key] = value;
    }
    return settings;
}

// An empty list gives "[]".
std::string FaultsJson(const std::vector<Fault>& faults)
{
    std::string json = "[";
    for (std::size_t i = 0; i < faults.size(); ++i)
        json += (i ? "," : "") + FaultJson(faults[i]);
    return json + "]";
}

// A number of a control request as strtol reads it (blanks, a sign, the leading digits); a text
// without one, or one past long's range, is a bad request.
long ControlNumber(const httplib::Request& req, const std::string& name)
{
    // The thrown message ends up in Control's 400 reply.
    const std::string text = req.get_param_value(name);
    if (const std::optional<long> number = ReadInteger<long>(text, kStrtolSyntax))
        return *number;
    throw std::invalid_argument(name + " is not a number: \"" + text + "\"");
}

} // namespace

// Members are initialised in their declaration order, so options_ is resolved before catalogue_
// and clips_ read it, and the catalogue, clips, orders and tracker exist before the desks receive
// them.
VodServer::VodServer(ServerOptions options)
    : options_(Resolved(std::move(options))), catalogue_(LoadCatalogue(options_)),
      clips_(LoadClips(options_.mediaFolder, catalogue_.Clips())), serviceDesk_(catalogue_, clips_, orders_, tracker_),
      streamDesk_(clips_, tracker_), webDesk_(catalogue_, orders_), adDesk_(options_.adFolder), log_(options_.logFile)
{
    // Throws std::invalid_argument when the autoplay option names a title the catalogue lacks.
    webDesk_.SetAutoplay(options_.autoplay);
}

// Stop also copes with a server that never started: no listener, no joinable thread and no
// announcer are each skipped.
VodServer::~VodServer() { Stop(); }

std::shared_ptr<GuardedHttpServer> VodServer::MakeHttpServer()
{
    // A fresh server is built for each listening period. The control route is registered before
    // the catch-all ".*" because httplib tries handlers in registration order.
    auto http = std::make_shared<GuardedHttpServer>();
    http->Get("/_control/.*", [this](const httplib::Request& req, httplib::Response& res) { Control(req, res); });
    // Captures http by reference, which is used only while this function runs.
    auto route = [this, &http](const char* pattern, Route handler) {
        http->Get(pattern, [this, handler](const httplib::Request& req, httplib::Response& res) { Serve(req, res, handler); });
    };
    // Builds a Route that turns the CMD, PDU and PARAM parameters and the base URL into a service
    // call; PDU and PARAM are set only when present. The desk's record is kept for the log.
    auto service = [this](ServiceEndpoint endpoint) {
        return [this, endpoint](const httplib::Request& req) {
            ServiceCall call;
            call.endpoint = endpoint;
            call.command = req.get_param_value("CMD");
            if (req.has_param("PDU"))
                call.pdu = req.get_param_value("PDU");
            if (req.has_param("PARAM"))
                call.param = req.get_param_value("PARAM");
            call.baseUrl = BaseUrl(req);
            ServiceAnswer answer = serviceDesk_.Answer(call);
            return Handled{std::move(answer.reply), std::move(answer.record)};
        };
    };
    route(R"(/ZUVU_SCS/pcs\.do)", service(ServiceEndpoint::Pcs));
    route(R"(/ZUVU_SCS/scs\.do)", service(ServiceEndpoint::Scs));
    route(R"(/ZUVU_SCS/adv\.do)", [this](const httplib::Request& req) {
        return Handled{adDesk_.AdList(req.params, BaseUrl(req)), {}};
    });
    route(R"(/ZUVU_SCS/adv/.+)", [this](const httplib::Request& req) { return Handled{adDesk_.File(req.path), {}}; });
    route(R"(/ZUVU_MS/pc/movie\.do)", [this](const httplib::Request&) {
        return Handled{webDesk_.MenuPage(MenuLayout::Strip), {}};
    });
    route(R"(/ZUVU_MS/pc/new_movie\.do)", [this](const httplib::Request&) {
        return Handled{webDesk_.MenuPage(MenuLayout::Column), {}};
    });
    route(R"(/ZUVU_MS/redirect\.do)", [this](const httplib::Request& req) {
        return Handled{webDesk_.RedirectPage(req.params), {}};
    });
    route(R"(/ZUVU_MS/cartoon\.do)", [this](const httplib::Request& req) {
        return Handled{webDesk_.CartoonReply(req.params, BaseUrl(req)), {}};
    });
    route(R"(/ZUVU_MS/cartoon_view\.do)", [this](const httplib::Request&) { return Handled{webDesk_.CartoonPage(), {}}; });
    route(R"(/service/purchase/MVK_PURCHASE_INFO\.PHP)", [this](const httplib::Request& req) {
        return Handled{webDesk_.PurchasePage(req.params), {}};
    });
    route(R"(/service/purchase/MVK_PURCHASE_ORDER\.PHP)", [this](const httplib::Request& req) {
        return Handled{webDesk_.PlaceOrder(req.params), {}};
    });
    // The capture is one path segment, passed to the stream desk as the clip name.
    route(R"(/media/([^/]+))", [this](const httplib::Request& req) {
        return Handled{streamDesk_.Open(req.matches[1], req.params, PlayTracker::Clock::now()), {}};
    });
    // Anything else is logged too: a terminal asking for a wrong address is worth seeing.
    route(".*", [](const httplib::Request&) { return Handled{TextReply(404, "not found"), {}}; });
    return http;
}

void VodServer::Serve(const httplib::Request& req, httplib::Response& res, const Route& route)
{
    const std::string command = req.get_param_value("CMD");
    // The switches are taken before the route runs, so a counted switch is used up by this request
    // even when the desk throws.
    const std::vector<Fault> faults = faults_.Take(command, req.path);
    Handled handled;
    try {
        // A throwing desk becomes a 500 text reply; the request is still delayed, logged and sent
        // with its faults.
        handled = route(req);
    } catch (const std::exception& e) {
        handled.reply = TextReply(500, std::string("server error: ") + e.what());
    }
    for (const Fault& fault : faults) {
        // The delay falls after the reply is built and before anything is sent; several Delay
        // switches add up.
        if (fault.kind == FaultKind::Delay)
            std::this_thread::sleep_for(fault.duration);
    }
    WireReply wire;
    try {
        wire = ToWire(std::move(handled.reply), faults);
    } catch (const std::exception& e) {
        // When encoding with the faults throws, the error reply is encoded with no faults so that
        // the fallback does not fail in the same way.
        wire = ToWire(TextReply(500, std::string("server error: ") + e.what()), {});
    }

    // A success answers one Range field; several of them are no valid request for a range.
    const std::size_t size = wire.bytes->size() - wire.offset;
    // By default the whole body, measured without the offset prefix.
    RangeAnswer range = WholeBody(size);
    if (wire.status == 200 && req.get_header_value_count("Range") == 1) {
        range = AnswerRange(req.get_header_value("Range"), size);
        // The range's status replaces 200 so the log records the status that is actually sent.
        wire.status = range.status;
    }

    LogEntry entry;
    entry.remote = req.remote_addr;
    entry.path = req.path;
    entry.target = req.target;
    entry.command = command;
    entry.record = handled.record;
    entry.status = wire.status;
    for (const Fault& fault : faults)
        entry.faults.push_back(FaultName(fault.kind));
    // The log entry is written before Send, so it shows the status and fault names, not how much
    // of the body left the server.
    log_.Add(std::move(entry));

    Send(res, wire, range, faults);
}

void VodServer::Control(const httplib::Request& req, httplib::Response& res)
{
    // Everything after the prefix selects the control: "/_control/log/clear" gives "log/clear".
    const std::string what = req.path.substr(std::strlen(kControlPrefix));
    auto json = [&res](int status, const std::string& body) {
        res.status = status;
        res.set_content(body + "\n", "application/json");
    };
    try {
        if (what == "log") {
            const long since = req.has_param("since") ? ControlNumber(req, "since") : 0;
            res.set_content(log_.JsonLines(since), "application/x-ndjson");
        } else if (what == "log/clear") {
            log_.Clear();
            json(200, "{}");
        } else if (what == "fault") {
            const std::string name = req.get_param_value("name");
            // "none" clears every switch instead of setting one; either way the reply lists the
            // switches now in force.
            if (name == "none") {
                ClearFaults();
            } else {
                SetFault(MakeFault(name, SettingsBeside(req.params, "name")));
            }
            json(200, FaultsJson(faults_.Active()));
        } else if (what == "faults") {
            json(200, FaultsJson(faults_.Active()));
        } else if (what == "announce") {
            if (req.has_param("stop")) {
                StopAnnouncing();
            } else {
                const std::string host = req.has_param("host") ? req.get_param_value("host") : "127.0.0.1";
                AnnounceTarget target = ParseAnnounceTarget(host + ":" + req.get_param_value("port"));
                if (req.has_param("interval"))
                    target.interval = std::chrono::milliseconds(ControlNumber(req, "interval"));
                Announce(target);
            }
            json(200, "{}");
        } else if (what == "autoplay") {
            const std::string id = req.get_param_value("id");
            // stop or id "none" clears the switch; an id naming no catalogue title throws and
            // becomes a 400.
            if (req.has_param("stop") || id == "none") {
                webDesk_.SetAutoplay(std::nullopt);
            } else {
                webDesk_.SetAutoplay(MakeAutoplay(id, SettingsBeside(req.params, "id")));
            }
            json(200, AutoplayJson(webDesk_.CurrentAutoplay()));
        } else {
            json(404, "{\"error\":\"no such control\"}");
        }
    } catch (const std::exception& e) {
        // Errors from parsing or validation come back as 400 with the message as a JSON string.
        json(400, "{\"error\":" + JsonString(e.what()) + "}");
    }
}

std::string VodServer::BaseUrl(const httplib::Request& req) const
{
    const std::string host = req.get_header_value("Host");
    return "http://" + (UsableHost(host) ? host : options_.host + ":" + std::to_string(port_));
}

void VodServer::Start()
{
    auto http = MakeHttpServer();
    const int port = http->BindPort(options_.host, options_.port);
    if (port <= 0)
        throw std::runtime_error("cannot listen on " + options_.host + " port " + std::to_string(options_.port));
    port_ = port;
    // The announcer is made after binding so it carries the real port; Announce before Start
    // throws.
    announcer_ = std::make_unique<Announcer>(options_.host, port_);
    {
        // http_ and listening_ are set before the thread starts, so ServeLoop and StopListening
        // see the server.
        std::lock_guard<std::mutex> lock(mutex_);
        http_ = std::move(http);
        listening_ = true;
    }
    thread_ = std::thread(&VodServer::ServeLoop, this);
    // The options' faults are switched on only after the serve thread exists, so a refuse option
    // stops a real listener.
    for (const Fault& fault : options_.faults)
        SetFault(fault);
    if (options_.announce)
        Announce(*options_.announce);
}

// The lock is released while listen_after_bind blocks, so Stop and SetFault can take it meanwhile.
void VodServer::ServeLoop()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        // This copy keeps the server alive while it listens without the lock.
        const std::shared_ptr<GuardedHttpServer> http = http_;
        lock.unlock();
        http->listen_after_bind();
        lock.lock();
        listening_ = false;
        // Waits until refuseUntil_ unless stopping; the time is read again after each wake, so a
        // later refuse that moves the end is honoured.
        while (!stopping_ && std::chrono::steady_clock::now() < refuseUntil_)
            wake_.wait_until(lock, refuseUntil_);
        if (stopping_)
            return;
        // Listen again on the same port; the closed socket may hold it for a moment.
        std::shared_ptr<GuardedHttpServer> next = MakeHttpServer();
        // The bind is retried every 50 ms; the wait returns true, and the loop ends, once
        // stopping_ is set.
        while (next->BindPort(options_.host, port_) < 0) {
            if (wake_.wait_for(lock, std::chrono::milliseconds(50), [this] { return stopping_; }))
                return;
        }
        http_ = std::move(next);
        listening_ = true;
    }
}

void VodServer::StopListening(std::unique_lock<std::mutex>& lock)
{
    // A second refuse or a Stop after a refuse finds nothing to stop.
    if (!listening_)
        return;
    listening_ = false;
    const std::shared_ptr<GuardedHttpServer> http = http_;
    // The serve loop needs the lock to begin listening, and httplib ignores a stop that comes
    // before its listening loop has begun.
    lock.unlock();
    // Waits at most 5 s for httplib to report running, then stops it either way.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!http->is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    http->stop();
    lock.lock();
}

void VodServer::Stop()
{
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // stopping_ is set first so the loop returns instead of binding a new server.
        stopping_ = true;
        StopListening(lock);
    }
    // Wakes a loop that is waiting out a refusal or retrying a bind, so the join below does not
    // wait for it.
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
    if (announcer_)
        announcer_->Stop();
}

void VodServer::SetFault(const Fault& fault)
{
    // refuse is not stored as a switch: it only sets the end time and stops the listener. With a 3
    // s duration nothing listens for about 3 s plus the time to bind again.
    if (fault.kind != FaultKind::Refuse) {
        faults_.Set(fault);
        return;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    refuseUntil_ = std::chrono::steady_clock::now() + fault.duration;
    StopListening(lock);
}

void VodServer::Announce(const AnnounceTarget& target)
{
    if (!announcer_)
        throw std::logic_error("announcements need a started server");
    announcer_->Start(target);
}

void VodServer::StopAnnouncing()
{
    if (announcer_)
        announcer_->Stop();
}

} // namespace lodgeview::devserver

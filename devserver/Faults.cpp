/*
 * Fault switches: each switch is built from a name and key=value settings, checked against a
 * per-kind table of accepted keys. A FaultSwitch holds at most one switch per kind under a mutex,
 * hands the matching ones to each request through Take, and drops a switch once its count runs
 * out. ToWire applies the switches that alter content to a Reply before encoding it for the wire.
 * FaultName and FaultJson turn a switch back into its name and a JSON object for the control
 * endpoint.
 */
#include "devserver/Faults.h"

#include "devserver/RequestLog.h"
#include "devserver/Settings.h"

#include "cipher/WholeTextCipher.h"
#include "platform/CodePage.h"
#include "player/service/ServiceWire.h"

#include <algorithm>
#include <set>
#include <stdexcept>

namespace lodgeview::devserver {
namespace {

// One row of the kind table: a FaultKind, its command-line name and the setting keys it accepts.
struct KindInfo {
    FaultKind kind;
    const char* name;
    // Only match and count are left out for refuse, so a refuse switch can never be limited to a
    // command or a number of requests.
    std::set<std::string> keys; // settings the switch takes
};

const std::vector<KindInfo>& Kinds()
{
    // A function-local static, built once on first use; FaultName and MakeFault both search it
    // linearly.
    static const std::vector<KindInfo> kinds = {
        {FaultKind::Refuse, "refuse", {"ms"}},
        {FaultKind::Delay, "delay", {"ms", "match", "count"}},
        {FaultKind::HttpError, "http-error", {"status", "match", "count"}},
        {FaultKind::BrokenBase64, "broken-base64", {"match", "count"}},
        {FaultKind::BrokenXml, "broken-xml", {"match", "count"}},
        {FaultKind::NoSuccess, "no-success", {"code", "match", "count"}},
        {FaultKind::NoLength, "no-length", {"match", "count"}},
        {FaultKind::CutShort, "cut-short", {"match", "count"}},
        {FaultKind::Slow, "slow", {"rate", "match", "count"}},
    };
    return kinds;
}

// The document without its last end tag: no longer well-formed.
std::string WithoutLastEndTag(const std::string& xml)
{
    // Cuts at the last "</": "<a><b/></a>" becomes "<a><b/>". Text with no end tag keeps its first
    // half instead.
    const std::size_t at = xml.rfind("</");
    return at == std::string::npos ? xml.substr(0, xml.size() / 2) : xml.substr(0, at);
}

// The first 1024-character piece (the one every terminal decodes first) without its last group
// of four: it decodes to a byte count that is no multiple of the cipher block.
std::string BrokenBase64(const std::string& coded)
{
    const std::string piece = coded.substr(0, 1024);
    // Removing four characters removes one whole base64 group. A 2000-character reply becomes 1020
    // characters, and a piece shorter than four becomes empty.
    return piece.substr(0, piece.size() - std::min<std::size_t>(4, piece.size()));
}

} // namespace

const char* FaultName(FaultKind kind)
{
    for (const KindInfo& info : Kinds()) {
        if (info.kind == kind)
            return info.name;
    }
    // Reached only for a kind missing from the table.
    return "?";
}

Fault MakeFault(const std::string& name, const std::map<std::string, std::string>& settings)
{
    const auto& kinds = Kinds();
    const auto info = std::find_if(kinds.begin(), kinds.end(), [&](const KindInfo& k) { return name == k.name; });
    if (info == kinds.end())
        throw std::invalid_argument("unknown fault \"" + name + "\"");
    Fault fault;
    fault.kind = info->kind;
    // The default duration is set before the settings are read, so an ms setting replaces it: 3000
    // for refuse, 2000 for every other kind.
    fault.duration = std::chrono::milliseconds(fault.kind == FaultKind::Refuse ? 3000 : 2000);
    // The map is ordered and holds each key once, so settings apply in key order and a key cannot
    // repeat. An empty map leaves every default in place.
    for (const auto& [key, value] : settings) {
        if (!info->keys.count(key))
            throw std::invalid_argument("fault " + name + " takes no setting \"" + key + "\"");
        // Bounds: ms 0..600000, status 400..599, rate 1..1000000000, count 1..1000000. A setting
        // can never bring count to 0 or back to -1.
        if (key == "ms")
            fault.duration = std::chrono::milliseconds(WholeSetting(key, value, 0, 600000));
        else if (key == "status")
            fault.status = WholeSetting(key, value, 400, 599);
        else if (key == "rate")
            fault.rate = WholeSetting(key, value, 1, 1000000000);
        else if (key == "code")
            fault.code = value;
        else if (key == "match")
            fault.match = value;
        else if (key == "count")
            fault.count = WholeSetting(key, value, 1, 1000000);
    }
    return fault;
}

Fault ParseFault(const std::string& text)
{
    const NamedSettings named = ParseNamedSettings(text);
    return MakeFault(named.name, named.settings);
}

std::string FaultJson(const Fault& fault)
{
    std::string json = std::string("{\"name\":\"") + FaultName(fault.kind) + "\"";
    // Only the setting that belongs to the kind is written. A delay with count=2 gives
    // {"name":"delay","ms":2000,"count":2}.
    switch (fault.kind) {
    case FaultKind::Refuse:
    case FaultKind::Delay:
        json += ",\"ms\":" + std::to_string(fault.duration.count());
        break;
    case FaultKind::HttpError:
        json += ",\"status\":" + std::to_string(fault.status);
        break;
    case FaultKind::NoSuccess:
        json += ",\"code\":" + JsonString(fault.code);
        break;
    case FaultKind::Slow:
        json += ",\"rate\":" + std::to_string(fault.rate);
        break;
    default:
        break;
    }
    if (!fault.match.empty())
        json += ",\"match\":" + JsonString(fault.match);
    // A count of -1 means no limit, and then the count field is left out.
    if (fault.count >= 0)
        json += ",\"count\":" + std::to_string(fault.count);
    return json + "}";
}

void FaultSwitch::Set(const Fault& fault)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Removing the same kind before appending keeps one switch per kind, with the newest one last.
    faults_.erase(std::remove_if(faults_.begin(), faults_.end(), [&](const Fault& f) { return f.kind == fault.kind; }),
                  faults_.end());
    faults_.push_back(fault);
}

void FaultSwitch::Clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    faults_.clear();
}

std::vector<Fault> FaultSwitch::Active() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return faults_;
}

std::vector<Fault> FaultSwitch::Take(const std::string& command, const std::string& path)
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Fault> taken;
    for (Fault& fault : faults_) {
        // The empty check comes first, so match[0] is read only from a non-empty match. With match
        // "/media/", the path "/media/a.ts" applies and the command is never compared.
        const bool applies = fault.match.empty() || fault.match == command ||
                             (fault.match[0] == '/' && path.compare(0, fault.match.size(), fault.match) == 0);
        if (!applies)
            continue;
        // The copy is taken before the decrement, so it carries the count as it stood before this
        // request.
        taken.push_back(fault);
        // A count of -1 is never decremented, so such a switch stays until Clear.
        if (fault.count > 0)
            --fault.count;
    }
    // A switch with count 1 applies to exactly one request and is removed here.
    faults_.erase(std::remove_if(faults_.begin(), faults_.end(), [](const Fault& f) { return f.count == 0; }), faults_.end());
    return taken;
}

bool HasFault(const std::vector<Fault>& faults, FaultKind kind)
{
    return std::any_of(faults.begin(), faults.end(), [kind](const Fault& f) { return f.kind == kind; });
}

WireReply ToWire(Reply reply, const std::vector<Fault>& faults)
{
    // Switches apply in FaultSwitch order, oldest set first. http-error replaces the whole reply,
    // so a later no-success acts only if the replacement is XML.
    for (const Fault& fault : faults) {
        if (fault.kind == FaultKind::HttpError)
            reply = TextReply(fault.status, "fault switch http-error");
        else if (fault.kind == FaultKind::NoSuccess && reply.IsXml())
            reply.text = ResultDocument::Refusal(fault.code, "fault switch no-success");
    }
    // broken-xml cuts the text before encoding, so an enciphered reply carries the truncated
    // document.
    if (reply.IsXml() && HasFault(faults, FaultKind::BrokenXml))
        reply.text = WithoutLastEndTag(reply.text);

    WireReply wire;
    wire.status = reply.status;
    wire.contentType = reply.contentType;
    switch (reply.kind) {
    // Byte replies share their buffer and keep their offset. Only http-error affects them, by
    // replacing the reply.
    case ReplyKind::Bytes:
        wire.bytes = reply.bytes;
        wire.offset = reply.offset;
        return wire;
    case ReplyKind::ServiceXml: {
        std::string coded = EncipherWholeText(kReplyKey, reply.text);
        // Only service documents are enciphered, so broken-base64 changes nothing else.
        if (HasFault(faults, FaultKind::BrokenBase64))
            coded = BrokenBase64(coded);
        wire.bytes = std::make_shared<const std::string>(std::move(coded));
        return wire;
    }
    case ReplyKind::XmlCp949:
        wire.bytes = std::make_shared<const std::string>(Utf8ToCp949(reply.text));
        return wire;
    case ReplyKind::Page:
    case ReplyKind::Xml:
        break;
    }
    // Page and plain XML replies go out as their UTF-8 text, unchanged.
    wire.bytes = std::make_shared<const std::string>(std::move(reply.text));
    return wire;
}

} // namespace lodgeview::devserver

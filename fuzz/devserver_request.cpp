// The substitute server's reading of a terminal's request: the service command's PDU
// (deciphered, CP949, "key^value" fields) or PARAM as ServiceDesk::Answer reads it, and the
// Range field of a stream request (AnswerRange). The first byte chooses the endpoint and
// command, the second how the rest arrives: as the PDU itself, as the record the terminal
// enciphers into a PDU, as PARAM, or as a Range field. The desk's catalogue, clips and books
// are made once and only read.
#include "cipher/WholeTextCipher.h"
#include "devserver/ByteRange.h"
#include "devserver/ServiceDesk.h"
#include "fuzz/FuzzInput.h"
#include "platform/CodePage.h"
#include "player/service/ServiceWire.h"

#include <memory>

namespace {

using namespace lodgeview::devserver;

// One TS packet starting a video PES with a time stamp: a clip of one frame is enough for the
// authorisation's reply.
std::string OneFrameClip()
{
    std::string packet(188, '\xFF');
    const char head[] = {'\x47', '\x41', '\x00', '\x10',                 // sync, unit start, PID 0x100, payload
                         '\x00', '\x00', '\x01', '\xE0', '\x00', '\x00', // PES start code, video stream
                         '\x80', '\x80', '\x05',                         // PTS present, 5 header bytes
                         '\x21', '\x00', '\x01', '\x00', '\x01'};        // PTS 0 with its marker bits
    packet.replace(0, sizeof head, head, sizeof head);
    return packet;
}

struct Desk {
    Catalogue catalogue = Catalogue::Default();
    ClipShelf clips;
    OrderBook orders;
    PlayTracker tracker;
    ServiceDesk desk{catalogue, clips, orders, tracker};

    Desk()
    {
        const auto clip = std::make_shared<const TsClip>(OneFrameClip());
        for (const std::string& name : catalogue.Clips())
            clips[name] = clip;
    }
};

const char* const kCommands[] = {"IF-SCS-17", "IF-SCS-23", "IF-SCS-14", "IF-SCS-15", "IF-VLC-07",
                                 "IF-VLC-30", "IF-VLC-04", "IF-ONS-43", "IF-ONS-37", "IF-XYZ-00"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace lodgeview;
    static const Desk desk;
    if (size < 2)
        return 0;
    const std::string rest = fuzz::Text(data + 2, size - 2);
    constexpr std::size_t kCommandCount = sizeof kCommands / sizeof kCommands[0];

    ServiceCall call;
    call.endpoint = data[0] & 0x80 ? ServiceEndpoint::Scs : ServiceEndpoint::Pcs;
    call.command = kCommands[(data[0] & 0x7F) % kCommandCount];
    call.baseUrl = "http://127.0.0.1:8080";
    switch (data[1] % 4) {
    case 0:
        call.pdu = rest;
        break;
    case 1:
        try {
            call.pdu = EncipherWholeText(kRequestKey, Utf8ToCp949(rest));
        } catch (const CodePageError&) {
            call.pdu = EncipherWholeText(kRequestKey, rest);
        }
        break;
    case 2:
        call.param = rest;
        break;
    default: {
        const RangeAnswer range = AnswerRange(rest, data[0]);
        if (range.first > data[0] || range.length > data[0] - range.first)
            __builtin_trap();
        return 0;
    }
    }
    const ServiceAnswer answer = desk.desk.Answer(call);
    if (answer.reply.text.empty())
        __builtin_trap();
    return 0;
}

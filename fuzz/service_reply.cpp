// The service reply reader: a reply body as the server sends it, deciphered, checked for UTF-8
// and parsed (ServiceReply::FromBody), then read as the callers read it. The first byte chooses
// whether the rest is the body itself or the XML text the server enciphers into one, which lets
// the fuzzer reach the document reading behind the cipher.
#include "cipher/WholeTextCipher.h"
#include "fuzz/FuzzInput.h"
#include "player/service/ServiceExchange.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace lodgeview;
    if (size == 0)
        return 0;
    const std::string rest = fuzz::Text(data + 1, size - 1);
    const std::string body = data[0] % 2 == 0 ? rest : EncipherWholeText(kReplyKey, rest);
    try {
        const ServiceReply reply = ServiceReply::FromBody(body);
        for (const char* name : {"MESSAGE", "CODE", "URL_MOVIE", "TM_PLAY", "NM_SITE", "POS"})
            reply.Result(name);
        reply.RootText("CODE");
        reply.FailureCode();
        reply.Succeeded();
        // A copy shares the document and must read the same.
        const ServiceReply copy = reply;
        if (copy.FailureCode() != reply.FailureCode() || copy.HasResult() != reply.HasResult())
            __builtin_trap();
    } catch (const ServiceError&) {
        // A body that is not well-formed XML: the caller's error box.
    }
    return 0;
}

// The cipher library's readers of server text: LibCipher's Base64Decrypt (the C export the
// programs bind), the tolerant Base64 decoder under it, the exchange's DecipherText (1024-
// character pieces) and the server side's whole-text reading. Output buffers are exactly as
// large as the contracts promise, so AddressSanitizer sees any write past them.
#include "cipher/Base64.h"
#include "cipher/LibCipher.h"
#include "cipher/WholeTextCipher.h"
#include "fuzz/FuzzInput.h"
#include "player/service/ServiceExchange.h"
#include "player/service/ServiceWire.h"

#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace lodgeview;
    const std::string text = fuzz::Text(data, size);

    // LibCipher reads a zero-terminated text and writes at most len * 3 / 4 bytes.
    const auto key = reinterpret_cast<const unsigned char*>(kReplyKey);
    Init(key, static_cast<int>(std::strlen(kReplyKey)));
    const std::size_t room = size * 3 / 4;
    const auto decrypted = std::make_unique<unsigned char[]>(room);
    Base64Decrypt(text.c_str(), static_cast<int>(size), decrypted.get());

    const auto decoded = std::make_unique<std::uint8_t[]>(room);
    if (const auto count = Base64DecodeTolerant(text.c_str(), size, decoded.get()); count && *count > room)
        __builtin_trap();

    DecipherText(kReplyKey, text);
    DecipherWholeText(kRequestKey, text);

    // Whatever the server enciphers, the terminal reads back up to its first zero byte.
    const std::string plain = text.substr(0, text.find('\0'));
    if (DecipherWholeText(kReplyKey, EncipherWholeText(kReplyKey, plain)) != plain)
        __builtin_trap();
    if (plain.size() <= kMaxRecordBytes && DecipherText(kReplyKey, EncipherText(kReplyKey, plain)) != plain)
        __builtin_trap();
    return 0;
}

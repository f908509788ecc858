#pragma once
// What the terminals and the VOD server agree on over the wire, without the exchange itself:
// the two cipher keys and the protocol's percent-encoding. The substitute server needs these
// and nothing else of the exchange.
#include <string>

namespace lodgeview {

inline constexpr char kRequestKey[] = "7d2a91f0c5e84b6fa03d5c19e8b24f70";
inline constexpr char kReplyKey[] = "b8e05c3fa17d4926d4b0e8a3c65f17d9";

// Percent-encoding of the terminal protocol: letters, digits and ! $ ' ( ) * - . @ _ stay,
// a blank becomes "+", every other byte "%XX" with upper-case hex digits.
std::string UrlEncode(const std::string& text);

} // namespace lodgeview

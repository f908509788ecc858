#pragma once
// The media options every installation's [PLAYER] OPTIONS must hold, in the order the
// deployment step adds them; the self-check looks for the same ones.
#include <array>

namespace lodgeview {

inline constexpr std::array<const char*, 3> kRequiredPlayerOptions = {"sub-filter=logo", "aspect-ratio=16:9",
                                                                      "no-video-title-show"};

} // namespace lodgeview

#pragma once
// The checks of the platform the player stands on: the media stack, the page engine and the
// Korean font. Each is bounded by its time limit.
#include "roomcheck/RoomCheck.h"

#include <chrono>
#include <string>

namespace lodgeview::roomcheck {

// libVLC decodes pictures and sound of the clip (the VOD server's codecs, in MPEG-TS): the
// media stack and its plug-ins work. Any thread; needs no display.
CheckResult CheckMediaDecoding(const std::string& clip, std::chrono::milliseconds limit);

// Qt WebEngine loads the local page and runs its script. Runs the caller's event loop meanwhile;
// needs a QApplication created after PrepareWebEngine(). Stores nothing on disk.
CheckResult CheckBrowser(const std::string& page, std::chrono::milliseconds limit);

// NanumGothic, which the pictures, forms and pages are drawn for, with its Hangul. Needs a
// QGuiApplication.
CheckResult CheckKoreanFont();

} // namespace lodgeview::roomcheck

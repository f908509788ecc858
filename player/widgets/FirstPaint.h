#pragma once
// A window's first paint: the start-up figure the programs are measured by, and the moment after
// which a program builds what its first picture does not need.
#include <functional>
#include <string>

class QWidget;

namespace lodgeview {

// Calls atPaint once, at the first paint event of window or of any widget in it (a child that
// covers the whole window, such as a browser view, is painted instead of the window itself).
void OnFirstPaint(QWidget& window, std::function<void()> atPaint);

// Traces "<what> N ms after process start" at the window's first paint, the time counted from
// the process's creation (ProcessAgeMs).
void TraceFirstPaint(QWidget& window, const std::string& what);

} // namespace lodgeview

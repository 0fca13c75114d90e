#pragma once
// The pages' way out when the application ends: a quit or an ending signal lets the web views go
// without any of the events a browser gives a page that goes away (no pagehide, no unload), so
// work a page keeps back for a moment would be lost with it.
#include <chrono>
#include <vector>

class QWebEnginePage;

namespace quillo::platform::qt {

// Hides every page, which gives it the change of visibility that pages store kept-back work on
// (the last moment a browser promises a page that goes away), and returns once every page has
// seen it, or after `limit`: a page that hangs does not hold the quit. Runs an event loop of its
// own, so it may be called after the application's loop has ended.
void hide_pages_and_wait(const std::vector<QWebEnginePage*>& pages, std::chrono::milliseconds limit);

}  // namespace quillo::platform::qt

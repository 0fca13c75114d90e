#pragma once
#include "app.h"

class QWebEnginePage;

namespace quillo::platform::qt {

// Hands each request of `page` to go to another address, or to open a new browsing context, to
// `handler`. A new browsing context never gets a window, whatever the handler does.
void route_navigation(QWebEnginePage& page, AppHandle& app, NavigationHandler handler);

}  // namespace quillo::platform::qt

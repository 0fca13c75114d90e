/*
 * Reads screens from Qt and the pointer from the X server, converting both to product coordinates
 * on every call, with nothing cached.
 */
#include "qt_screens.h"

#include <QGuiApplication>
#include <QScreen>

#include "screen_coordinates.h"
#include "x11_desktop.h"

namespace quillo::platform::qt {
namespace {

ScreenInfo describe(const QScreen* screen) {
  return {to_product_rect(screen->geometry()), to_product_rect(screen->availableGeometry())};
}

}  // namespace

std::vector<ScreenInfo> QtScreens::screens() {
  std::vector<ScreenInfo> list;
  for (const QScreen* screen : QGuiApplication::screens()) list.push_back(describe(screen));
  return list;
}

// Empty when Qt reports no primary screen.
std::optional<ScreenInfo> QtScreens::main_screen() {
  const QScreen* primary = QGuiApplication::primaryScreen();
  if (primary == nullptr) return std::nullopt;
  return describe(primary);
}

// Position and buttons come from separate queries, so two calls in a row may describe different
// moments.
Point QtPointer::location() { return to_product_point(query_pointer().position); }

std::uint32_t QtPointer::pressed_buttons() { return query_pointer().buttons; }

}  // namespace quillo::platform::qt

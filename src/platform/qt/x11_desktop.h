#pragma once
// The few X11 requests Qt does not make for us: workspace and taskbar hints of panels, the
// compositor check and the global pointer state.
#include <QPointF>
#include <cstdint>

class QWidget;

namespace quillo::platform::qt {

struct PanelHints {
  bool all_workspaces = false;
  bool skip_taskbar_and_pager = false;
};

// Asks the window manager to keep `window` on every workspace and out of taskbars and pagers.
// Works on mapped and unmapped windows alike.
void apply_panel_hints(QWidget* window, const PanelHints& hints);

// Restacks the unmanaged (override-redirect) window `lower` directly beneath `upper`, which the
// window manager may have framed. Unmanaged windows stack above every managed one otherwise,
// whatever the window manager does with `upper`.
void stack_below(QWidget* lower, QWidget* upper);

// A compositing manager owns the _NET_WM_CM_Sn selection; without one, translucent windows
// are painted black.
bool compositor_running();

struct PointerState {
  QPointF position;          // logical pixels, Qt's desktop coordinates
  std::uint32_t buttons = 0; // bit 0 left, bit 1 right, bit 2 middle
};

// Asks the X server, which knows the buttons outside the application's windows too.
PointerState query_pointer();

}  // namespace quillo::platform::qt

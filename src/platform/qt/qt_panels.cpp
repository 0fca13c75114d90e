/*
 * Turns a web window into a frameless panel and applies moves, stacking and focus settings to it
 * through Qt flags, attributes and X11 hints. Flag changes go through change_flags, which brings a
 * visible window back with order_front_regardless; that in turn has the facility restack visible
 * unmanaged panels below it. The facility holds its panels weakly while each panel keeps a plain
 * reference to the facility, so the facility has to outlive them. A panel does not own its window:
 * once that is destroyed, the tracked pointer reads null and the methods skip their work on it.
 */
#include "qt_panels.h"

#include <QEasingCurve>
#include <QWebEnginePage>

#include "screen_coordinates.h"
#include "x11_desktop.h"

namespace quillo::platform::qt {
namespace {

// About as long as the system's own frame animation.
constexpr int kFrameAnimationMs = 200;
// Levels from the floating level up stay above normal windows.
constexpr int kFloatingLevel = 3;
constexpr std::uint64_t kTitledMask = 1u << 0;

}  // namespace

QtPanel::QtPanel(WebWindow* window, PanelClassSpec panel_class, QtPanelFacility& facility)
    : window_(window), facility_(facility), class_(std::move(panel_class)) {
  // A tool window stays out of taskbars and keeps flags set before the conversion, such as
  // the overlay's transparency for input.
  Qt::WindowFlags flags = (window_->windowFlags() & ~Qt::WindowType_Mask) | Qt::Tool | Qt::FramelessWindowHint;
  if (!class_.can_become_key_window) {
    flags |= Qt::WindowDoesNotAcceptFocus;
    window_->setAttribute(Qt::WA_ShowWithoutActivating);
    window_->setAttribute(Qt::WA_X11DoNotAcceptFocus);
  }
  if (class_.is_floating_panel) flags |= Qt::WindowStaysOnTopHint;
  // Removing every flag makes the result exactly `flags`, which already carries over the ones to
  // keep. A visible window is shown again inside this call, so the focus attributes must be set
  // before it.
  change_flags(flags, ~Qt::WindowFlags());
}

// The animation belongs to the window and its callback captures this panel, so it must not run on
// after the panel is gone.
QtPanel::~QtPanel() { stop_animation(); }

Rect QtPanel::frame() const { return window_ ? to_product_rect(window_->geometry()) : Rect{}; }

void QtPanel::apply_geometry(const QRect& geometry) {
  if (!window_) return;
  // The configured windows have a fixed size; a panel's size is its frame's.
  window_->setFixedSize(geometry.size());
  window_->move(geometry.topLeft());
}

void QtPanel::stop_animation() {
  // Started with DeleteWhenStopped: stopping also disposes of it.
  if (animation_) animation_->stop();
}

void QtPanel::set_frame(const Rect& frame, bool) {
  stop_animation();
  apply_geometry(to_qt_rect(frame));
}

// Each step goes through apply_geometry, so frame() reports the in-between position while the
// animation runs. A new call stops the old animation first and starts from wherever the window
// stands.
void QtPanel::set_frame_animated(const Rect& frame) {
  stop_animation();
  if (!window_) return;
  auto* animation = new QVariantAnimation(window_);
  animation->setStartValue(window_->geometry());
  animation->setEndValue(to_qt_rect(frame));
  animation->setDuration(kFrameAnimationMs);
  animation->setEasingCurve(QEasingCurve::InOutQuad);
  QObject::connect(animation, &QVariantAnimation::valueChanged, window_,
                   [this](const QVariant& value) { apply_geometry(value.toRect()); });
  animation_ = animation;
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void QtPanel::set_frame_origin(const Point& origin) {
  stop_animation();
  if (!window_) return;
  const QRect current = window_->geometry();
  // The origin is the panel's bottom-left corner, but Qt moves a window by its top-left, so the
  // height is needed. With a 1080-pixel-high primary screen at (0, 0), y = 100 and height 300 give
  // a top of 1080 - 400 = 680.
  const QRect target = to_qt_rect({origin.x, origin.y, static_cast<double>(current.width()),
                                   static_cast<double>(current.height())});
  window_->move(target.topLeft());
}

void QtPanel::order_front_regardless() {
  if (!window_) return;
  // A click-through translucent panel paints black over everything without a compositor; it
  // only ever decorates, so it stays hidden then.
  if (window_->windowFlags().testFlag(Qt::WindowTransparentForInput) &&
      window_->testAttribute(Qt::WA_TranslucentBackground) && !compositor_running()) {
    return;
  }
  const bool was_visible = window_->isVisible();
  // A hidden window gets its hints just before it is shown; a visible one gets changes from
  // set_collection_behavior.
  if (!was_visible) {
    apply_panel_hints(window_, {(collection_behavior_ & kCanJoinAllSpaces) != 0,
                                (collection_behavior_ & kIgnoresCycle) != 0});
  }
  window_->show();
  window_->raise();
  // The window manager does not stack windows that bypass it, so an unmanaged panel could stay
  // above this one after the raise.
  if (!unmanaged()) facility_.keep_unmanaged_below(*this);
}

bool QtPanel::unmanaged() const {
  return window_ && window_->windowFlags().testFlag(Qt::X11BypassWindowManagerHint);
}

void QtPanel::order_out() {
  if (window_) window_->hide();
}

void QtPanel::set_floating_panel(bool floating) {
  floating ? change_flags(Qt::WindowStaysOnTopHint, {}) : change_flags({}, Qt::WindowStaysOnTopHint);
}

// Levels collapse into two states: 3 and above stays on top, 2 and below clears the hint.
void QtPanel::set_level(int level) { set_floating_panel(level >= kFloatingLevel); }

// Window shadows on X11 belong to the compositor; a client has nothing to ask for.
void QtPanel::set_has_shadow(bool) {}

void QtPanel::set_opaque(bool opaque) {
  if (!window_) return;
  window_->setAttribute(Qt::WA_TranslucentBackground, !opaque);
  window_->page()->setBackgroundColor(opaque ? Qt::white : Qt::transparent);
}

void QtPanel::set_collection_behavior(std::uint64_t behavior) {
  collection_behavior_ = behavior;
  if (window_ && window_->isVisible()) {
    apply_panel_hints(window_, {(behavior & kCanJoinAllSpaces) != 0, (behavior & kIgnoresCycle) != 0});
  }
}

// Only two bits matter here. A mask of 0 has neither, so the window becomes frameless and may take
// focus. The attributes are set before change_flags because that call may show the window again.
Result<void> QtPanel::set_style_mask(std::uint64_t mask) {
  Qt::WindowFlags add;
  Qt::WindowFlags remove;
  (mask & kTitledMask ? remove : add) |= Qt::FramelessWindowHint;
  (mask & kNonactivatingPanelMask ? add : remove) |= Qt::WindowDoesNotAcceptFocus;
  if (window_) {
    const bool nonactivating = (mask & kNonactivatingPanelMask) != 0;
    window_->setAttribute(Qt::WA_ShowWithoutActivating, nonactivating);
    window_->setAttribute(Qt::WA_X11DoNotAcceptFocus, nonactivating);
  }
  change_flags(add, remove);
  return {};
}

void QtPanel::change_flags(Qt::WindowFlags add, Qt::WindowFlags remove) {
  if (!window_) return;
  const Qt::WindowFlags before = window_->windowFlags();
  const Qt::WindowFlags after = (before & ~remove) | add;
  if (after == before) return;
  // Qt hides a window whose flags change.
  const bool visible = window_->isVisible();
  window_->setWindowFlags(after);
  // Showing it again also raises it, so a flag change brings a visible panel to the front, while a
  // hidden one stays hidden.
  if (visible) order_front_regardless();
}

Result<PanelClass> QtPanelFacility::declare_panel_class(const PanelClassSpec& spec) {
  // insert() reports false for a name already in the set, so a repeated declaration fails and
  // leaves the set unchanged.
  if (!declared_.insert(spec.name).second) return Error{"a panel class named " + spec.name + " exists already"};
  return PanelClass{spec};
}

Result<std::shared_ptr<Panel>> QtPanelFacility::convert_window(Window& window, const PanelClass& panel_class) {
  auto* web_window = dynamic_cast<WebWindow*>(&window);
  if (web_window == nullptr) return Error{"window " + window.label() + " is not a native web window"};
  auto panel = std::make_shared<QtPanel>(web_window, panel_class.spec, *this);
  panels_.push_back(panel);
  return std::shared_ptr<Panel>(panel);
}

void QtPanelFacility::keep_unmanaged_below(const QtPanel& front) {
  for (const std::weak_ptr<QtPanel>& weak : panels_) {
    std::shared_ptr<QtPanel> panel = weak.lock();
    if (!panel || panel.get() == &front || !panel->unmanaged() || !panel->window_ || !panel->window_->isVisible()) {
      continue;
    }
    stack_below(panel->window_, front.window_);
  }
}

}  // namespace quillo::platform::qt

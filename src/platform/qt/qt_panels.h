#pragma once
// Panels on X11: the framework's web window itself, made a frameless tool window that the
// window manager never focuses, keeps above normal windows and shows on every workspace.
#include <QPointer>
#include <QVariantAnimation>
#include <set>
#include <string>
#include <vector>

#include "panels.h"
#include "web_window.h"

namespace quillo::platform::qt {

class QtPanelFacility;

class QtPanel : public Panel {
 public:
  QtPanel(WebWindow* window, PanelClassSpec panel_class, QtPanelFacility& facility);
  ~QtPanel() override;

  const PanelClassSpec& panel_class() const override { return class_; }
  Rect frame() const override;
  void set_frame(const Rect& frame, bool display) override;
  void set_frame_animated(const Rect& frame) override;
  void set_frame_origin(const Point& origin) override;
  void order_front_regardless() override;
  void order_out() override;
  void set_floating_panel(bool floating) override;
  void set_level(int level) override;
  void set_has_shadow(bool shadow) override;
  void set_opaque(bool opaque) override;
  void set_collection_behavior(std::uint64_t behavior) override;
  Result<void> set_style_mask(std::uint64_t mask) override;

 private:
  friend class QtPanelFacility;
  void change_flags(Qt::WindowFlags add, Qt::WindowFlags remove);
  void stop_animation();
  void apply_geometry(const QRect& geometry);
  bool unmanaged() const;

  QPointer<WebWindow> window_;
  QtPanelFacility& facility_;
  PanelClassSpec class_;
  QPointer<QVariantAnimation> animation_;
  std::uint64_t collection_behavior_ = 0;
};

class QtPanelFacility : public PanelFacility {
 public:
  Result<PanelClass> declare_panel_class(const PanelClassSpec& spec) override;
  Result<std::shared_ptr<Panel>> convert_window(Window& window, const PanelClass& panel_class) override;

  // Keeps the visible unmanaged panels beneath `front`, which was just ordered front.
  void keep_unmanaged_below(const QtPanel& front);

 private:
  std::set<std::string> declared_;
  std::vector<std::weak_ptr<QtPanel>> panels_;
};

}  // namespace quillo::platform::qt

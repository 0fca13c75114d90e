#pragma once
// The panel facility: a framework window turned, in place, into a floating panel that never
// takes the keyboard focus from the application the user works in.
#include <cstdint>
#include <memory>
#include <string>

#include "geometry.h"
#include "result.h"

namespace quillo::platform {

class Window;

// What a panel class answers for all its panels.
struct PanelClassSpec {
  std::string name;
  bool can_become_key_window = false;
  bool can_become_main_window = false;
  bool is_floating_panel = true;
};

// A declared class; the facility refuses to declare a name twice.
struct PanelClass {
  PanelClassSpec spec;
};

// One converted window. Main thread only; frames are in the product's screen coordinates.
class Panel {
 public:
  virtual ~Panel() = default;
  virtual const PanelClassSpec& panel_class() const = 0;
  virtual Rect frame() const = 0;
  virtual void set_frame(const Rect& frame, bool display) = 0;
  // Glides to `frame` (displayed while it moves).
  virtual void set_frame_animated(const Rect& frame) = 0;
  virtual void set_frame_origin(const Point& origin) = 0;
  // Shows the panel in front without activating the application.
  virtual void order_front_regardless() = 0;
  virtual void order_out() = 0;
  virtual void set_floating_panel(bool floating) = 0;
  virtual void set_level(int level) = 0;
  virtual void set_has_shadow(bool shadow) = 0;
  virtual void set_opaque(bool opaque) = 0;
  virtual void set_collection_behavior(std::uint64_t behavior) = 0;
  virtual Result<void> set_style_mask(std::uint64_t mask) = 0;
};

class PanelFacility {
 public:
  virtual ~PanelFacility() = default;
  virtual Result<PanelClass> declare_panel_class(const PanelClassSpec& spec) = 0;
  // The same window, with its page, from now on a panel of `panel_class`.
  virtual Result<std::shared_ptr<Panel>> convert_window(Window& window, const PanelClass& panel_class) = 0;
};

// Panel level and behaviour values, in the terms the product's settings use.
inline constexpr int kStatusWindowLevel = 25;
inline constexpr std::uint64_t kNonactivatingPanelMask = 1u << 7;
inline constexpr std::uint64_t kCanJoinAllSpaces = 1u << 0;
inline constexpr std::uint64_t kIgnoresCycle = 1u << 6;

}  // namespace quillo::platform

#pragma once
// The two floating panels: their classes, the conversion of the framework's windows into them,
// and the panel manager that finds them by label.
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "app.h"

namespace quillo::panels {

inline constexpr char kPillLabel[] = "pill";
inline constexpr char kZonesLabel[] = "zones";

enum class PanelKind { Pill, Zones };

// Converted windows by label, registered as application state. Panels are never removed.
class PanelManager {
 public:
  // Replaces any earlier panel of the label.
  void register_panel(const std::string& label, std::shared_ptr<platform::Panel> panel);
  std::shared_ptr<platform::Panel> find(const std::string& label) const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<platform::Panel>> panels_;
};

// Each class is declared the first time it is asked for and reused after, failure included.
Result<platform::PanelClass> register_pill_panel_class(platform::AppHandle& app);
Result<platform::PanelClass> register_zones_panel_class(platform::AppHandle& app);

// Turns `window` in place into a panel of the kind's class ("PillPanel", "ZonesPanel"), makes
// it a floating panel and registers it under the window's label. Main thread.
Result<std::shared_ptr<platform::Panel>> convert_to_panel(platform::AppHandle& app, platform::Window& window,
                                                          PanelKind kind);

// The panel registered under `label`, or null (also when no panel was ever converted).
std::shared_ptr<platform::Panel> find_panel(platform::AppHandle& app, const std::string& label);

// In front of other windows, without activating the application.
void show_panel(platform::Panel& panel);
void hide_panel(platform::Panel& panel);

}  // namespace quillo::panels

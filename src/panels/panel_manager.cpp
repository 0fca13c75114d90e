/*
 * Turns application windows into panels and remembers them by label. convert_to_panel obtains the
 * panel class for the requested kind, converts the window, marks the panel as floating and
 * registers it, after which find_panel can return it. The class handles and the PanelManager live
 * in the application's state, so each application has its own.
 */
#include "panel_manager.h"

namespace quillo::panels {
namespace {

// The class handles with their run-once guards, one pair per application.
struct PanelClasses {
  std::once_flag pill_once;
  std::optional<Result<platform::PanelClass>> pill;
  std::once_flag zones_once;
  std::optional<Result<platform::PanelClass>> zones;
};

platform::PanelClassSpec class_spec(const char* name) {
  return {name, /*can_become_key_window=*/false, /*can_become_main_window=*/false, /*is_floating_panel=*/true};
}

Result<platform::PanelClass> declare_once(platform::AppHandle& app, std::once_flag& once,
                                          std::optional<Result<platform::PanelClass>>& handle, const char* name) {
  // Checked before call_once so that a missing facility does not use up the single run; a later
  // call can still declare the class.
  platform::PanelFacility* facility = app.services().panels;
  if (facility == nullptr) return Error{"the panel manager is not registered as application state"};
  // The result is stored even when it is an error, so a failed declaration is not retried and
  // later calls report the same error.
  std::call_once(once, [&] { handle.emplace(facility->declare_panel_class(class_spec(name))); });
  if (!*handle) return Error{"cannot declare the panel class " + std::string(name) + ": " + handle->error()};
  return *handle;
}

}  // namespace

void PanelManager::register_panel(const std::string& label, std::shared_ptr<platform::Panel> panel) {
  std::lock_guard lock(mutex_);
  // A second panel under the same label replaces the first.
  panels_[label] = std::move(panel);
}

std::shared_ptr<platform::Panel> PanelManager::find(const std::string& label) const {
  std::lock_guard lock(mutex_);
  auto it = panels_.find(label);
  // The caller gets its own shared_ptr, which keeps the panel alive even if the label is
  // reassigned after the lock is released.
  return it == panels_.end() ? nullptr : it->second;
}

Result<platform::PanelClass> register_pill_panel_class(platform::AppHandle& app) {
  PanelClasses& classes = app.state().get_or_manage<PanelClasses>();
  return declare_once(app, classes.pill_once, classes.pill, "PillPanel");
}

Result<platform::PanelClass> register_zones_panel_class(platform::AppHandle& app) {
  PanelClasses& classes = app.state().get_or_manage<PanelClasses>();
  return declare_once(app, classes.zones_once, classes.zones, "ZonesPanel");
}

Result<std::shared_ptr<platform::Panel>> convert_to_panel(platform::AppHandle& app, platform::Window& window,
                                                          PanelKind kind) {
  Result<platform::PanelClass> panel_class =
      kind == PanelKind::Pill ? register_pill_panel_class(app) : register_zones_panel_class(app);
  if (!panel_class) return Error{panel_class.error()};
  Result<std::shared_ptr<platform::Panel>> panel = app.services().panels->convert_window(window, *panel_class);
  if (!panel) return Error{"Failed to get NSWindow: " + panel.error()};
  (*panel)->set_floating_panel(true);
  // Registered last, so a window whose conversion failed never appears in find_panel.
  app.state().get_or_manage<PanelManager>().register_panel(window.label(), *panel);
  return panel;
}

std::shared_ptr<platform::Panel> find_panel(platform::AppHandle& app, const std::string& label) {
  PanelManager* manager = app.state().get<PanelManager>();
  // Without a manager in the state the answer is the same as for an unknown label: nullptr.
  return manager ? manager->find(label) : nullptr;
}

void show_panel(platform::Panel& panel) { panel.order_front_regardless(); }

void hide_panel(platform::Panel& panel) { panel.order_out(); }

}  // namespace quillo::panels

// Setup, called once by the framework from inside the running loop, on the main thread:
// panels, menus, status-bar item, library window, updater and the accessibility check.
#include <memory>

#include "app_context.h"
#include "app_handlers.h"
#include "capture_hooks.h"
#include "main_window.h"
#include "menu_contents.h"
#include "panel_manager.h"
#include "pill_placement.h"
#include "tray_icon.h"
#include "tray_menu.h"
#include "update_hooks.h"

namespace quillo::shell {
namespace {

constexpr int kFatalStatus = 1;

// Ends the process: setup cannot go on without these pieces.
Result<void> fatal(platform::AppHandle& app, const std::string& message) {
  platform::Process& process = app.services().process;
  process.print_to_stderr(message);
  process.exit_process(kFatalStatus);
  return Error{message};
}

// The same five settings for both panels, in this order.
void apply_panel_settings(platform::Panel& panel) {
  (void)panel.set_style_mask(platform::kNonactivatingPanelMask);
  panel.set_level(platform::kStatusWindowLevel);
  // On every workspace, unmoved by workspace overviews, out of window cycling, beside
  // full-screen windows.
  panel.set_collection_behavior(1 + 16 + 64 + 256);
  panel.set_has_shadow(false);
  panel.set_opaque(false);
}

// Converts the window into its panel and applies the settings. A missing panel facility or a
// class that cannot be declared ends the process; a failed conversion fails setup.
Result<std::shared_ptr<platform::Panel>> make_panel(platform::AppHandle& app, platform::Window& window,
                                                    panels::PanelKind kind) {
  const auto declared = kind == panels::PanelKind::Pill ? panels::register_pill_panel_class(app)
                                                        : panels::register_zones_panel_class(app);
  if (!declared) return Error{fatal(app, declared.error()).error()};
  auto panel = panels::convert_to_panel(app, window, kind);
  if (panel) apply_panel_settings(**panel);
  return panel;
}

Result<void> setup_panels(platform::AppHandle& app) {
  platform::Window* pill_window = find_window_with_web_view(app, panels::kPillLabel);
  if (pill_window == nullptr) return fatal(app, "pill window is configured");
  if (app.services().panels == nullptr) {
    return fatal(app, "state not managed: the panel manager (the panel plugin was not added)");
  }
  auto pill = make_panel(app, *pill_window, panels::PanelKind::Pill);
  if (!pill) return Error{pill.error()};
  panels::place_pill(app, std::nullopt, false);
  panels::show_panel(**pill);

  platform::Window* zones_window = find_window_with_web_view(app, panels::kZonesLabel);
  if (zones_window == nullptr) return fatal(app, "zones window is configured");
  Result<void> ignored;
  app.post_to_main_thread([&] { ignored = zones_window->set_ignore_cursor_events(true); });
  if (!ignored) return ignored;
  auto zones = make_panel(app, *zones_window, panels::PanelKind::Zones);
  if (!zones) return Error{zones.error()};
  return {};
}

Result<void> setup_menus(platform::AppHandle& app, const config::AppContext& context) {
  platform::Menus& menus = app.services().menus;
  const std::string version = context.package.version.to_string();

  auto update_item = menus.make_item({kUpdateItemId, kUpdateItemText, true, std::nullopt});
  if (!update_item) return Error{update_item.error()};
  updater::register_update_item(app, *update_item);
  const std::shared_ptr<platform::MenuItem> shared_update = *update_item;

  std::vector<platform::MenuEntry> status_menu;
  for (const StatusMenuRow& row : status_menu_rows(version)) {
    if (row.separator()) {
      status_menu.push_back(platform::MenuEntry::separator());
    } else if (row.id == kUpdateItemId) {
      status_menu.push_back(platform::MenuEntry::of_item(shared_update));
    } else {
      auto item = menus.make_item({row.id, row.text, row.enabled, accelerator_of(row.accelerator)});
      if (!item) return Error{item.error()};
      status_menu.push_back(platform::MenuEntry::of_item(*item));
    }
  }

  platform::StatusItemSpec status_item;
  status_item.id = "main";
  status_item.image = {kTrayIconWidth, kTrayIconHeight, draw_tray_icon(), /*is_template=*/true};
  status_item.tooltip = "Quillo";
  status_item.menu = std::move(status_menu);
  Result<void> created =
      menus.create_status_item(status_item, [&app](const std::string& id) { handle_tray_menu(app, id); });
  if (!created) return created;

  // On this desktop the application menu is the library window's menu bar.
  platform::Window* host = find_window_with_web_view(app, kMainLabel);
  if (host == nullptr) return Error{"no library window to carry the application menu"};
  return menus.install_app_menu(*host, app_menu_bar(context.identity.product_name, version, shared_update));
}

}  // namespace

Result<void> app_setup(platform::AppHandle& app) {
  app.post_to_main_thread([&app] {
    (void)app.services().activation.set_activation_policy(platform::ActivationPolicy::Accessory);
  });

  if (Result<void> panels = setup_panels(app); !panels) return panels;

  const config::AppContext* context = app.state().get<config::AppContext>();
  if (context == nullptr) return fatal(app, "state not managed: the built-in configuration");
  if (Result<void> menus = setup_menus(app, *context); !menus) return menus;

  if (updater::read_relaunch_marker(app) != false) show_main_window(app);
  updater::start_updater(app);

  const bool trusted = capture::accessibility_trusted(app);
  app.services().process.print_to_stderr(std::string("accessibility trusted: ") + (trusted ? "true" : "false"));
  return {};
}

}  // namespace quillo::shell

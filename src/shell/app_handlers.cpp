#include "app_handlers.h"

#include "read_selection.h"

namespace quillo::shell {

void on_second_instance(platform::AppHandle& app, const std::vector<std::string>&, const std::string&) {
  app.post_to_main_thread([&app] {
    platform::Window* main = app.window("main");
    if (main == nullptr) return;
    main->show();
    main->set_focus();
  });
}

void on_read_shortcut(platform::Platform& platform, platform::AppHandle& app, const platform::Shortcut&,
                      const platform::ShortcutEvent& event) {
  if (event.state == platform::KeyState::Pressed) capture::read_selection(app, platform);
}

Result<void> app_setup(platform::AppHandle&) { return {}; }

void handle_window_event(platform::AppHandle& app, const std::string& label, platform::WindowEvent& event) {
  if (label == "main" && event.kind == platform::WindowEventKind::CloseRequested) {
    event.prevent_close = true;
    if (platform::Window* main = app.window("main")) main->hide();
  }
}

void on_run_event(platform::AppHandle&, const platform::RunEvent&) {}

}  // namespace quillo::shell

// The framework's window, run and second-launch events.
#include "app_handlers.h"
#include "main_window.h"

namespace quillo::shell {

void on_second_instance(platform::AppHandle& app, const std::vector<std::string>&, const std::string&) {
  show_main_window(app);
}

void handle_window_event(platform::AppHandle& app, const std::string& label, platform::WindowEvent& event) {
  if (label != kMainLabel || event.kind != platform::WindowEventKind::CloseRequested) return;
  // The library window lives as long as the process; closing only hides it, and its page
  // keeps running.
  event.prevent_close = true;
  app.post_to_main_thread([&app] {
    if (platform::Window* main = find_window_with_web_view(app, kMainLabel)) main->hide();
  });
  app.post_to_main_thread([&app] {
    (void)app.services().activation.set_activation_policy(platform::ActivationPolicy::Accessory);
  });
}

void on_run_event(platform::AppHandle& app, const platform::RunEvent& event) {
  // An exit request is never prevented.
  if (event.kind == platform::RunEventKind::Reopen) show_main_window(app);
}

}  // namespace quillo::shell

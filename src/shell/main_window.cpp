#include "main_window.h"

namespace quillo::shell {

platform::Window* find_window_with_web_view(platform::AppHandle& app, const std::string& label) {
  // Each window of this framework holds exactly one web view, labelled as the window.
  platform::Window* window = app.window(label);
  return window != nullptr && window->label() == label ? window : nullptr;
}

void show_main_window(platform::AppHandle& app) {
  app.post_to_main_thread([&app] {
    platform::Window* main = find_window_with_web_view(app, kMainLabel);
    if (main == nullptr) return;
    (void)app.services().activation.set_activation_policy(platform::ActivationPolicy::Regular);
    main->unminimize();
    main->show();
    main->set_focus();
  });
}

}  // namespace quillo::shell

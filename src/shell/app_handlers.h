#pragma once
// The callbacks start-up hands to the desktop framework.
#include "app.h"
#include "platform.h"

namespace quillo::shell {

void on_second_instance(platform::AppHandle& app, const std::vector<std::string>& args, const std::string& cwd);
// Starts a read-selection capture when the shortcut is pressed; its release does nothing.
void on_read_shortcut(platform::Platform& platform, platform::AppHandle& app, const platform::Shortcut& shortcut,
                      const platform::ShortcutEvent& event);
Result<void> app_setup(platform::AppHandle& app);
void handle_window_event(platform::AppHandle& app, const std::string& label, platform::WindowEvent& event);
void on_run_event(platform::AppHandle& app, const platform::RunEvent& event);

}  // namespace quillo::shell

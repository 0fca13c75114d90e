#pragma once
// The library window: hidden (accessory application) or shown (regular application).
#include <string>

#include "app.h"

namespace quillo::shell {

inline constexpr char kMainLabel[] = "main";

// The window of `label` when it exists and all its web views bear that label. Main thread.
platform::Window* find_window_with_web_view(platform::AppHandle& app, const std::string& label);

// Makes the application regular and shows, unminimises and focuses the library window.
// Any thread: it only posts to the main thread; every failure is dropped.
void show_main_window(platform::AppHandle& app);

}  // namespace quillo::shell

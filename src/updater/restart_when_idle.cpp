/*
 * Waits in a loop until the application has been idle for several tests, then records the library
 * window's state and restarts. The findings combine the shared set of busy windows with a query
 * that runs on the main thread.
 */
#include "restart_when_idle.h"

#include <chrono>
#include <cstdint>

#include "main_thread_call.h"
#include "relaunch_marker.h"

namespace quillo::updater {
namespace {

constexpr auto kTestInterval = std::chrono::seconds(30);
// The time the pages get to answer "report-busy" before the test is repeated.
constexpr auto kReportTime = std::chrono::seconds(1);
constexpr std::uint32_t kIdleFindingsNeeded = 2;

struct LibraryWindow {
  bool visible = false;
  bool focused = false;
};

// No window and no answer both give false for each field, so neither can hold up the restart.
LibraryWindow library_window(platform::AppHandle& app) {
  const std::optional<LibraryWindow> answer = platform::query_on_main<LibraryWindow>(app, [&app] {
    const platform::Window* main = app.window("main");
    if (main == nullptr) return LibraryWindow{};
    return LibraryWindow{main->is_visible(), main->is_focused()};
  });
  return answer.value_or(LibraryWindow{});
}

}  // namespace

bool is_idle(platform::AppHandle& app, const BusyWindows& busy) {
  const bool nobody_busy = busy.empty();
  const LibraryWindow library = library_window(app);
  return nobody_busy && !(library.visible && library.focused);
}

void restart_when_idle(platform::AppHandle& app, const BusyWindows& busy) {
  platform::TaskRuntime& tasks = app.tasks();
  std::uint32_t idle_findings = 0;
  while (true) {
    if (!tasks.sleep_until(tasks.now() + kTestInterval)) return;
    // One busy finding starts the count again. At best the tests at 30 and 60 seconds are idle,
    // the pages are asked, and the test at 61 seconds allows the restart; if that one is busy, the
    // earliest restart is at 122 seconds.
    idle_findings = is_idle(app, busy) ? idle_findings + 1 : 0;
    if (idle_findings < kIdleFindingsNeeded) continue;
    app.emit_all("report-busy", nullptr);
    if (!tasks.sleep_until(tasks.now() + kReportTime)) return;
    if (is_idle(app, busy)) break;
    idle_findings = 0;
  }
  const bool library_open = library_window(app).visible;
  app.print_to_stderr(std::string("restarting to finish updating (library window open: ") +
                      (library_open ? "true" : "false") + ")");
  // Without a path the restart goes ahead with no marker.
  if (const auto path = relaunch_path(app)) write_relaunch_marker(*path, library_open);
  app.restart();
}

}  // namespace quillo::updater

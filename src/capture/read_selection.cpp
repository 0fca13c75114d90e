#include "read_selection.h"

#include <atomic>

namespace quillo::capture {
namespace {

// True from an accepted request until its capture has sent its final event.
std::atomic<bool> capture_running{false};

constexpr char kNoThreadMessage[] = "Couldn't start reading the selection. Try again.";

}  // namespace

void read_selection(platform::AppHandle& app, platform::Threads& threads, const CaptureDevices& devices) {
  if (capture_running.exchange(true)) return;
  app.emit_all("capture-started", nullptr);
  auto thread = threads.spawn_thread("", 0, [&app, devices] { capture_and_emit(app, devices); });
  if (!thread) {
    // The page was told a capture started; it must also hear that it ended.
    app.emit_all("capture-failed", error_to_json({ItemErrorCode::Empty, kNoThreadMessage}));
    capture_running = false;
  }
}

void read_selection(platform::AppHandle& app, platform::Platform& platform) {
  read_selection(app, platform.threads, capture_devices(platform, app.http()));
}

void capture_and_emit(platform::AppHandle& app, const CaptureDevices& devices) {
  const ItemOutcome outcome = capture_selection(devices);
  if (const auto* item = std::get_if<TextItem>(&outcome)) {
    app.emit_all("speak", platform::Json::parse(item_to_json(*item)));
  } else {
    app.emit_all("capture-failed", error_to_json(std::get<ItemError>(outcome)));
  }
  capture_running = false;
}

}  // namespace quillo::capture

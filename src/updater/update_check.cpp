/*
 * Carries out update checks and turns their results into what the user sees. update_loop repeats
 * check_for_updates, which claims the check_running flag, asks the facility, and maps the outcome
 * to the menu item, stderr and dialogs. After an install, on_installed stores the ready version,
 * which ends checking for good as later calls return early, and starts the task that restarts when
 * idle. Checks block their caller, so they belong in a task; item changes are passed to the main
 * thread.
 */
#include "update_check.h"

#include <chrono>
#include <functional>

#include "main_thread_call.h"
#include "restart_when_idle.h"
#include "update_item.h"

namespace quillo::updater {
namespace {

constexpr auto kCheckInterval = std::chrono::hours(6);
constexpr char kIdleText[] = "Check for Updates…";
constexpr char kCheckingText[] = "Checking for Updates…";

// Applied on the main thread while the check waits; without an item or a main thread the change
// is skipped, as a failed one would be.
void change_item(platform::AppHandle& app, const std::function<void(platform::MenuItem&)>& change) {
  const std::shared_ptr<UpdateItem> item = app.state().shared<UpdateItem>();
  if (!item || !item->menu_item) return;
  // The lambda borrows `change` and `item` from this frame, which holds only because the call
  // waits until it has run.
  platform::run_on_main(app, [&] { change(*item->menu_item); });
}

void set_item_text(platform::AppHandle& app, const std::string& text) {
  change_item(app, [&text](platform::MenuItem& item) { item.set_text(text); });
}

void set_item_enabled(platform::AppHandle& app, bool enabled) {
  change_item(app, [enabled](platform::MenuItem& item) { item.set_enabled(enabled); });
}

// An empty button list gives the dialog its single OK, and no answer handler is needed.
void show_message(platform::AppHandle& app, const std::string& title, const std::string& message) {
  app.dialogs().present({title, message, {}, nullptr});
}

struct Outcome {
  enum class Kind { Failed, UpToDate, Installed } kind;
  std::string detail;  // the error text, or the installed version
};

// Two layers are unwrapped: an error means the check failed, while a result holding an empty
// optional means nothing newer. If 0.2.0 is announced and installs, the outcome is Installed with
// detail "0.2.0"; if its install fails, the outcome is Failed with that error.
Outcome ask_facility(UpdateFacility& facility) {
  Result<std::optional<AnnouncedUpdate>> announced = facility.check();
  if (!announced) return {Outcome::Kind::Failed, announced.error()};
  if (!announced->has_value()) return {Outcome::Kind::UpToDate, {}};
  const AnnouncedUpdate& update = **announced;
  if (Result<void> installed = facility.download_and_install(update); !installed) {
    return {Outcome::Kind::Failed, installed.error()};
  }
  return {Outcome::Kind::Installed, update.version};
}

void on_installed(const UpdateContext& context, const std::string& version, bool manual) {
  platform::AppHandle& app = context.app;
  // The watcher starts only if this call stored the version. Its task refers to the app and the
  // busy windows themselves, not to `context`, which may be gone by the time it runs.
  if (context.state.store_ready_version(version)) {
    app.tasks().start_task([&app, &busy = context.busy] { restart_when_idle(app, busy); });
  }
  set_item_text(app, "Restart to Update to " + version);
  app.emit_to("main", "update-ready", version);
  // The item and the event announce every install that gets here; the dialog is kept for a user
  // who asked.
  if (!manual) return;
  app.dialogs().present({"Quillo " + version + " is ready",
                         "Restart now to start using it, or it updates on its own when you’re not listening.",
                         {"Restart Now", "Later"},
                         [&app](std::optional<std::size_t> button) { on_update_ready_answer(app, button); }});
}

}  // namespace

void check_for_updates(const UpdateContext& context) {
  if (context.state.ready_version()) return;
  // Testing and setting in one step lets just one of two simultaneous calls through. The ready
  // version is tested first, so that its early return leaves the flag unset.
  if (context.state.check_running.exchange(true)) return;
  platform::AppHandle& app = context.app;
  set_item_text(app, kCheckingText);
  set_item_enabled(app, false);

  const Outcome outcome = ask_facility(*context.facility);
  // Whichever check ends first reports to the user who asked, even one that was already running.
  const bool manual = context.state.manual_check.exchange(false);
  switch (outcome.kind) {
    // Failed checks and failed installs share this branch: the dialog stays general and the actual
    // error goes to stderr.
    case Outcome::Kind::Failed:
      app.print_to_stderr("update failed: " + outcome.detail);
      set_item_text(app, kIdleText);
      if (manual) show_message(app, "Couldn’t check for updates", "Check your internet connection and try again.");
      break;
    case Outcome::Kind::UpToDate:
      set_item_text(app, kIdleText);
      if (manual) {
        show_message(app, "You’re up to date",
                     "Quillo " + context.facility->running_version() + " is the newest version.");
      }
      break;
    case Outcome::Kind::Installed:
      on_installed(context, outcome.detail, manual);
      break;
  }
  // The item is enabled before the flag is cleared; the other way round, a new check could disable
  // the item and this one would enable it again in the middle of it.
  set_item_enabled(app, true);
  context.state.check_running = false;
}

void update_loop(const UpdateContext& context) {
  platform::TaskRuntime& tasks = context.app.tasks();
  do {
    // The clock is read after the check has returned, so a slow check pushes the next one back.
    // The loop ends when sleep_until returns false.
    check_for_updates(context);
  } while (tasks.sleep_until(tasks.now() + kCheckInterval));
}

void on_update_ready_answer(platform::AppHandle& app, std::optional<std::size_t> button) {
  // An empty optional never equals 0, so a dialog closed without a choice does nothing, just like
  // Later.
  if (button == 0u) app.restart();
}

}  // namespace quillo::updater

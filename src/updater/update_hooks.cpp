/*
 * Connects the application to the update tasks. start_updater and run_manual_update_check both
 * build an UpdateContext from the registered facility and the process-wide state and run their
 * work as tasks, so neither blocks its caller. The ready version stored by a check is what
 * ready_update_version and restart_to_update look at later.
 */
#include "update_hooks.h"

#include "relaunch_marker.h"
#include "update_check.h"
#include "update_item.h"

namespace quillo::updater {
namespace {

// Without a facility the reason goes to stderr and the callers start nothing.
std::optional<UpdateContext> update_context(platform::AppHandle& app) {
  std::shared_ptr<UpdateFacility> facility = app.state().shared<UpdateFacility>();
  if (!facility) {
    app.print_to_stderr("update failed: the updater facility is not registered");
    return std::nullopt;
  }
  return UpdateContext{app, std::move(facility), update_state(), busy_windows()};
}

}  // namespace

void register_update_item(platform::AppHandle& app, std::shared_ptr<platform::MenuItem> item) {
  app.state().manage(std::make_shared<UpdateItem>(UpdateItem{std::move(item)}));
}

void start_updater(platform::AppHandle& app) {
  if (std::optional<UpdateContext> context = update_context(app)) {
    // The first check's request (its name lookup, its TLS set-up) would take the machine from the
    // library window's first frame.
    app.after_first_frame([&app, context = *context] { app.tasks().start_task([context] { update_loop(context); }); });
  }
}

std::optional<bool> read_relaunch_marker(platform::AppHandle& app) {
  const auto path = relaunch_path(app);
  // Without a path there is no marker to read or delete.
  if (!path) return std::nullopt;
  return consume_relaunch_marker(*path);
}

std::optional<std::string> ready_update_version() { return update_state().ready_version(); }

void run_manual_update_check(platform::AppHandle& app) {
  if (std::optional<UpdateContext> context = update_context(app)) {
    // Set before the task starts, so that a check already running can take over the request; the
    // new task then returns at once.
    context->state.manual_check = true;
    app.tasks().start_task([context = *context] { check_for_updates(context); });
  }
}

bool restart_to_update(platform::AppHandle& app) {
  if (!ready_update_version()) return false;
  app.restart();
  return true;
}

}  // namespace quillo::updater

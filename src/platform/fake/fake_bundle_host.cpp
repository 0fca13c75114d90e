/*
 * Plays the system's part in a bundle move entirely in memory. Quit requests, removals, runs and
 * starts are appended to one log, and the outcomes come from fields the test sets beforehand. The
 * running copies hold a reference to the host's log, so their entries interleave with the host's
 * in call order, and the copies must not be used after the host is gone.
 */
#include "fake_bundle_host.h"

namespace quillo::platform::fake {
namespace {

std::string command_line(const std::string& program, const std::vector<std::string>& args) {
  std::string line = program;
  for (const std::string& arg : args) line += " " + arg;
  return line;
}

}  // namespace

void FakeRunningApplication::terminate() {
  log_.push_back("terminate " + std::to_string(pid_));
  asked_ = true;
}

// Each poll after `terminate` uses up one of `quits_after_`: with 2, two polls answer false and
// the third true. Polls before `terminate` cost nothing, and without a count only
// `force_terminate` ends the copy.
bool FakeRunningApplication::is_terminated() {
  if (forced_) return true;
  if (!asked_ || !quits_after_) return false;
  if (*quits_after_ == 0) return true;
  --*quits_after_;
  return false;
}

void FakeRunningApplication::force_terminate() {
  log_.push_back("force " + std::to_string(pid_));
  forced_ = true;
}

std::vector<std::shared_ptr<RunningApplication>> FakeBundleHost::running_applications(
    const std::string& bundle_identifier) {
  queried_identifier = bundle_identifier;
  std::vector<std::shared_ptr<RunningApplication>> out;
  // This process comes first and has no quit count, so `terminate` alone never ends it.
  out.push_back(std::make_shared<FakeRunningApplication>(pid, std::nullopt, log));
  out.insert(out.end(), running_.begin(), running_.end());
  return out;
}

void FakeBundleHost::add_running(int other_pid, std::optional<int> quits_after) {
  running_.push_back(std::make_shared<FakeRunningApplication>(other_pid, quits_after, log));
}

bool FakeBundleHost::show_alert(const Alert& alert) {
  alerts.push_back(alert);
  if (answers.empty()) return false;
  const bool first = answers.front();
  answers.pop_front();
  return first;
}

Result<void> FakeBundleHost::remove_all(const std::string& path) {
  log.push_back("remove " + path);
  // A refused removal is logged but leaves `existing` as it was.
  if (refuse_remove) return Error{*refuse_remove};
  existing.erase(path);
  return {};
}

Result<int> FakeBundleHost::run_command(const std::string& program, const std::vector<std::string>& args) {
  log.push_back("run " + command_line(program, args));
  // A start error takes precedence over an exit status set for the same program.
  if (auto it = start_errors.find(program); it != start_errors.end()) return Error{it->second};
  auto it = exit_statuses.find(program);
  return it == exit_statuses.end() ? 0 : it->second;
}

Result<void> FakeBundleHost::start_detached(const std::string& program, const std::vector<std::string>& args) {
  log.push_back("start " + program);
  started.push_back({program, args});
  if (auto it = start_errors.find(program); it != start_errors.end()) return Error{it->second};
  return {};
}

}  // namespace quillo::platform::fake

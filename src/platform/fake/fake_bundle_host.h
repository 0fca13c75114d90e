#pragma once
// The system of a Mac as the move into /Applications sees it: running copies that quit when
// asked (or not), alerts answered by the test, translocation, a set of existing paths and a
// process runner, all recorded in one log in the order they happened.
#include <deque>
#include <map>
#include <optional>
#include <set>

#include "bundle_host.h"

namespace quillo::platform::fake {

class FakeRunningApplication : public RunningApplication {
 public:
  // `quits_after`: how many tests after `terminate` still find it running; none: it never quits
  // by itself.
  FakeRunningApplication(int pid, std::optional<int> quits_after, std::vector<std::string>& log)
      : pid_(pid), quits_after_(quits_after), log_(log) {}
  int process_id() const override { return pid_; }
  void terminate() override;
  bool is_terminated() override;
  void force_terminate() override;

 private:
  int pid_;
  std::optional<int> quits_after_;
  std::vector<std::string>& log_;
  bool asked_ = false;
  bool forced_ = false;
};

class FakeBundleHost : public BundleHost {
 public:
  bool on_main_thread() override { return main_thread; }
  int process_id() override { return pid; }
  std::vector<std::shared_ptr<RunningApplication>> running_applications(const std::string& bundle_identifier) override;
  bool show_alert(const Alert& alert) override;
  std::optional<std::string> untranslocated_path(const std::string&) override { return translocated_from; }
  bool exists(const std::string& path) override { return existing.contains(path); }
  Result<void> remove_all(const std::string& path) override;
  Result<int> run_command(const std::string& program, const std::vector<std::string>& args) override;
  Result<void> start_detached(const std::string& program, const std::vector<std::string>& args) override;
  void sleep_for(std::chrono::milliseconds duration) override { slept += duration; }

  // Adds a running copy of the application with its own process identifier.
  void add_running(int other_pid, std::optional<int> quits_after = 0);

  bool main_thread = true;
  int pid = 4242;
  std::deque<bool> answers;  // of the alerts in turn; an alert beyond them answers "not the first button"
  std::vector<Alert> alerts;
  std::optional<std::string> translocated_from;
  std::set<std::string> existing;
  std::optional<std::string> refuse_remove;  // the system's text
  std::map<std::string, int> exit_statuses;  // by program; 0 otherwise
  std::map<std::string, std::string> start_errors;  // by program
  std::chrono::milliseconds slept{0};
  std::string queried_identifier;
  // "terminate 17", "force 17", "remove PATH", "run PROGRAM ARG…", "start PROGRAM"
  std::vector<std::string> log;
  struct Started {
    std::string program;
    std::vector<std::string> args;
  };
  std::vector<Started> started;

 private:
  std::vector<std::shared_ptr<FakeRunningApplication>> running_;  // this process first
};

}  // namespace quillo::platform::fake

#pragma once
// What moving the application bundle into /Applications asks of the system: the other running
// copies, a modal alert, App Translocation, and the file and process operations on bundles.
// Only the fake platform has one: on this machine the executable never lies inside an ".app"
// bundle, so the move is never offered.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "result.h"

namespace quillo::platform {

// A running copy of the application; held by the caller as long as it needs it.
class RunningApplication {
 public:
  virtual ~RunningApplication() = default;
  virtual int process_id() const = 0;
  // Asks it to quit, as the user would.
  virtual void terminate() = 0;
  virtual bool is_terminated() = 0;
  virtual void force_terminate() = 0;
};

struct Alert {
  std::string message;      // the bold first line
  std::string informative;  // the text below it
  std::vector<std::string> buttons;  // in order
};

class BundleHost {
 public:
  virtual ~BundleHost() = default;
  virtual bool on_main_thread() = 0;
  virtual int process_id() = 0;
  // The running applications with this bundle identifier, this process among them, in the order
  // the system lists them.
  virtual std::vector<std::shared_ptr<RunningApplication>> running_applications(
      const std::string& bundle_identifier) = 0;
  // Brings the application to the front and runs the alert modally; true when the first button
  // was chosen. Main thread only.
  virtual bool show_alert(const Alert& alert) = 0;
  // Where a translocated bundle was started from; none when it is not translocated or the
  // system cannot tell.
  virtual std::optional<std::string> untranslocated_path(const std::string& bundle_path) = 0;
  // Whether anything is at `path`, following symbolic links.
  virtual bool exists(const std::string& path) = 0;
  // Deletes `path` with everything in it; the error is the system's text.
  virtual Result<void> remove_all(const std::string& path) = 0;
  // Runs a program with the standard streams inherited and waits for it: its exit status, or
  // the system's text when it cannot be started.
  virtual Result<int> run_command(const std::string& program, const std::vector<std::string>& args) = 0;
  // Starts a program that is not waited for.
  virtual Result<void> start_detached(const std::string& program, const std::vector<std::string>& args) = 0;
  virtual void sleep_for(std::chrono::milliseconds duration) = 0;
};

}  // namespace quillo::platform

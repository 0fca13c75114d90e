#pragma once
// The process's own services: standard error and ending the process.
#include <string>
#include <string_view>

namespace quillo::platform {

class Process {
 public:
  virtual ~Process() = default;
  // Writes one diagnostic line; the newline is added here.
  virtual void print_to_stderr(std::string_view line) = 0;
  // Ends the process with `code`. The fake records the code and returns, so callers return right after.
  virtual void exit_process(int code) = 0;
  // The absolute path of the running executable.
  virtual std::string executable_path() = 0;
};

}  // namespace quillo::platform

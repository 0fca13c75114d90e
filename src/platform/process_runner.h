#pragma once
// Child processes run to their end.
#include <string>
#include <vector>

#include "result.h"

namespace quillo::platform {

class ProcessRunner {
 public:
  virtual ~ProcessRunner() = default;
  // Runs `program` with `args` and empty standard input, waits for it to end and returns what it
  // wrote to standard output; standard error is read and dropped. An error only when it cannot
  // be started: its exit status is not judged here.
  virtual Result<std::string> run(const std::string& program, const std::vector<std::string>& args) = 0;
  // Starts `program` (searched in PATH when it has no "/") with standard input and output
  // inherited, and returns without waiting for it. An error when it cannot be started.
  virtual Result<void> start_detached(const std::string& program, const std::vector<std::string>& args) = 0;
};

}  // namespace quillo::platform

/*
 * Declares the process operations: writing a line to stderr, exiting and finding the executable's
 * path.
 */
#pragma once
#include "process.h"

namespace quillo::platform::qt {

class QtProcess : public Process {
 public:
  void print_to_stderr(std::string_view line) override;
  void exit_process(int code) override;
  std::string executable_path() override;
};

}  // namespace quillo::platform::qt

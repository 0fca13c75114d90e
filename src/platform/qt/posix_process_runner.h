/*
 * Declares a ProcessRunner whose run yields a string or an error, while start_detached reports
 * only success or failure.
 */
#pragma once
#include "process_runner.h"

namespace quillo::platform::qt {

class PosixProcessRunner : public ProcessRunner {
 public:
  Result<std::string> run(const std::string& program, const std::vector<std::string>& args) override;
  Result<void> start_detached(const std::string& program, const std::vector<std::string>& args) override;
};

}  // namespace quillo::platform::qt

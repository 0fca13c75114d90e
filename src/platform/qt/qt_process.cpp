#include "qt_process.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace quillo::platform::qt {

void QtProcess::print_to_stderr(std::string_view line) {
  std::string out(line);
  out += '\n';
  std::fwrite(out.data(), 1, out.size(), stderr);
  std::fflush(stderr);
}

void QtProcess::exit_process(int code) {
  std::fflush(stdout);
  std::fflush(stderr);
  // Skips static destructors: Qt WebEngine's own threads may still run at this point.
  std::_Exit(code);
}

}  // namespace quillo::platform::qt

namespace quillo::platform::qt {

std::string QtProcess::executable_path() {
  std::error_code error;
  const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : path.string();
}

}  // namespace quillo::platform::qt

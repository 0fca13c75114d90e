#include "download_names.h"

namespace quillo::shell {
namespace {

constexpr char kFallbackName[] = "download";

}  // namespace

std::string safe_download_name(std::string_view suggested) {
  std::string name;
  for (const char c : suggested) {
    const auto byte = static_cast<unsigned char>(c);
    // Separators would name another folder; control characters would break the log line.
    const bool replaced = c == '/' || c == '\\' || byte < 0x20 || byte == 0x7f;
    name += replaced ? '_' : c;
  }
  // Leading dots would hide the file, and alone they name this folder or its parent.
  name.erase(0, name.find_first_not_of('.'));
  if (name.find_first_not_of(' ') == std::string::npos) return kFallbackName;
  return name;
}

std::string numbered_name(const std::string& name, int n) {
  if (n == 0) return name;
  const std::string number = " (" + std::to_string(n) + ")";
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return name + number;
  return name.substr(0, dot) + number + name.substr(dot);
}

}  // namespace quillo::shell

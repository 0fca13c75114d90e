#pragma once
// Semantic versions (major.minor.patch with optional pre-release and build parts).
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

#include "result.h"

namespace quillo::config {

struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::string pre;    // without the "-"
  std::string build;  // without the "+"

  std::string to_string() const;
  // Precedence: build metadata is ignored; a pre-release ranks below its release.
  std::strong_ordering operator<=>(const SemVer& other) const;
  bool operator==(const SemVer& other) const { return (*this <=> other) == 0; }
};

Result<SemVer> parse_semver(std::string_view text);

}  // namespace quillo::config

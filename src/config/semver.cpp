/*
 * Parses, prints and orders semantic versions. parse_semver cuts the text at the first "+" and
 * then the first "-", checks both tails as dotted identifiers and reads the remaining core as
 * exactly three numbers. Ordering compares the three numbers first and falls back to compare_pre,
 * which relies on the parser having refused leading zeros.
 */
#include "semver.h"

#include <cctype>
#include <vector>

namespace quillo::config {
namespace {

bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

bool valid_identifier(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
  }
  return true;
}

// Keeps empty parts, so "1..3" gives three and "" gives one empty part; the callers' checks then
// refuse them.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at == std::string_view::npos ? text.npos : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

Result<std::uint64_t> numeric(std::string_view part, std::string_view what) {
  if (!all_digits(part)) return Error{"invalid " + std::string(what) + " \"" + std::string(part) + "\""};
  if (part.size() > 1 && part[0] == '0') return Error{std::string(what) + " has a leading zero"};
  // Any 19-digit number fits in 64 unsigned bits, so stoull cannot overflow. Numbers of 20 digits
  // are refused even where they would fit.
  if (part.size() > 19) return Error{std::string(what) + " is too large"};
  return std::stoull(std::string(part));
}

// The flag is set for pre-releases, where "01" is refused, and clear for build metadata, where it
// is allowed.
bool identifiers_valid(std::string_view dotted, bool numeric_without_leading_zero) {
  for (std::string_view id : split(dotted, '.')) {
    if (!valid_identifier(id)) return false;
    if (numeric_without_leading_zero && all_digits(id) && id.size() > 1 && id[0] == '0') return false;
  }
  return true;
}

std::strong_ordering compare_pre(std::string_view a, std::string_view b) {
  // A release ranks above any of its pre-releases.
  if (a.empty() || b.empty()) return a.empty() <=> b.empty();
  const auto left = split(a, '.');
  const auto right = split(b, '.');
  for (std::size_t i = 0; i < left.size() && i < right.size(); ++i) {
    const bool ln = all_digits(left[i]);
    const bool rn = all_digits(right[i]);
    if (ln && rn) {
      // Without leading zeros the longer number is the larger: "11" beats "2" although it sorts
      // first as text. Comparing digits this way also works for numbers too long for an integer.
      if (left[i].size() != right[i].size()) return left[i].size() <=> right[i].size();
      if (auto c = left[i].compare(right[i]); c != 0) return c <=> 0;
    } else if (ln != rn) {
      return ln ? std::strong_ordering::less : std::strong_ordering::greater;
    } else if (auto c = left[i].compare(right[i]); c != 0) {
      return c <=> 0;
    }
  }
  // All shared identifiers are equal, so the shorter list ranks lower: "alpha" before "alpha.1".
  return left.size() <=> right.size();
}

}  // namespace

std::string SemVer::to_string() const {
  std::string out = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  if (!pre.empty()) out += "-" + pre;
  if (!build.empty()) out += "+" + build;
  return out;
}

std::strong_ordering SemVer::operator<=>(const SemVer& other) const {
  if (auto c = major <=> other.major; c != 0) return c;
  if (auto c = minor <=> other.minor; c != 0) return c;
  if (auto c = patch <=> other.patch; c != 0) return c;
  return compare_pre(pre, other.pre);
}

Result<SemVer> parse_semver(std::string_view text) {
  SemVer version;
  std::string_view core = text;
  // The build part goes first because it may contain a "-": in "1.2.3+a-b" the dash does not start
  // a pre-release.
  if (const std::size_t plus = core.find('+'); plus != std::string_view::npos) {
    version.build = std::string(core.substr(plus + 1));
    core = core.substr(0, plus);
    if (!identifiers_valid(version.build, false)) return Error{"invalid build metadata"};
  }
  if (const std::size_t dash = core.find('-'); dash != std::string_view::npos) {
    version.pre = std::string(core.substr(dash + 1));
    core = core.substr(0, dash);
    // "1.2.3-" ends up here: its empty tail counts as one empty identifier, which is invalid.
    if (!identifiers_valid(version.pre, true)) return Error{"invalid pre-release"};
  }
  const auto parts = split(core, '.');
  if (parts.size() != 3) return Error{"expected major.minor.patch in \"" + std::string(text) + "\""};
  auto major = numeric(parts[0], "major version");
  if (!major) return Error{major.error()};
  auto minor = numeric(parts[1], "minor version");
  if (!minor) return Error{minor.error()};
  auto patch = numeric(parts[2], "patch version");
  if (!patch) return Error{patch.error()};
  version.major = *major;
  version.minor = *minor;
  version.patch = *patch;
  return version;
}

}  // namespace quillo::config

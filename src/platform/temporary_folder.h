#pragma once
// A folder of one's own in the system's temporary directory, removed with everything in it when
// the object goes.
#include <filesystem>
#include <optional>
#include <string>

namespace quillo::platform {

class TemporaryFolder {
 public:
  // A new folder, readable by its owner only, whose name begins with `prefix`; none when it cannot
  // be made.
  static std::optional<TemporaryFolder> create(const std::string& prefix);

  TemporaryFolder(TemporaryFolder&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }
  TemporaryFolder& operator=(TemporaryFolder&&) = delete;
  TemporaryFolder(const TemporaryFolder&) = delete;
  ~TemporaryFolder();

  const std::filesystem::path& path() const { return path_; }

 private:
  explicit TemporaryFolder(std::filesystem::path path) : path_(std::move(path)) {}
  std::filesystem::path path_;
};

}  // namespace quillo::platform

#include "stored_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstdio>

namespace quillo::platform {
namespace {

// Closes on every path out of the functions below.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  bool is_regular_file() const {
    struct stat status {};
    return fd_ >= 0 && fstat(fd_, &status) == 0 && S_ISREG(status.st_mode);
  }

 private:
  int fd_;
};

// O_NONBLOCK: opening a pipe would otherwise wait for a peer that never comes. It has no effect
// on the regular files that are read or written afterwards.
constexpr int kOpenFlags = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

}  // namespace

std::optional<std::string> read_stored_file(const std::filesystem::path& path, std::size_t max_bytes) {
  const FileDescriptor file(open(path.c_str(), O_RDONLY | kOpenFlags));
  if (!file.is_regular_file()) return std::nullopt;
  std::string content;
  char buffer[8192];
  for (;;) {
    const ssize_t n = read(file.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return content;
    // The size is checked while reading: the file may grow after any check made before.
    if (content.size() + static_cast<std::size_t>(n) > max_bytes) return std::nullopt;
    content.append(buffer, static_cast<std::size_t>(n));
  }
}

namespace {

bool write_whole(int fd, std::string_view content) {
  while (!content.empty()) {
    const ssize_t n = write(fd, content.data(), content.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    content.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// A link is written through to the file it names, as opening it would.
std::optional<std::filesystem::path> file_behind(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::is_symlink(path, error)) return path;
  std::filesystem::path target = std::filesystem::weakly_canonical(path, error);
  if (error) return std::nullopt;
  return target;
}

}  // namespace

bool write_stored_file(const std::filesystem::path& path, std::string_view content) {
  const std::optional<std::filesystem::path> target = file_behind(path);
  if (!target) return false;
  struct stat existing {};
  if (stat(target->c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) return false;
  // Written beside it and renamed over it: a process ended at any moment (a second ending
  // signal, a crash) leaves the old content or the new one, never a truncated file.
  std::string partial = target->string() + ".XXXXXX";
  const FileDescriptor file(mkostemp(partial.data(), O_CLOEXEC));
  if (file.get() < 0) return false;
  const bool written = write_whole(file.get(), content) &&
                       rename(partial.c_str(), target->c_str()) == 0;
  if (!written) unlink(partial.c_str());
  return written;
}

}  // namespace quillo::platform

#pragma once
// Things other than regular files at a path where the application keeps a file of its own: what
// a user, a crash or another program may leave in the data directory.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace quillo::platform::fake {

enum class OddFile { Directory, Fifo, DeviceLink, Socket };

inline constexpr OddFile kOddFiles[] = {OddFile::Directory, OddFile::Fifo, OddFile::DeviceLink, OddFile::Socket};

inline const char* odd_file_name(OddFile kind) {
  switch (kind) {
    case OddFile::Directory:
      return "a directory";
    case OddFile::Fifo:
      return "a named pipe";
    case OddFile::DeviceLink:
      return "a link to /dev/zero";
    case OddFile::Socket:
      return "a socket";
  }
  return "?";
}

// Puts `kind` at `path` (its parent directory is created).
inline void place_odd_file(const std::filesystem::path& path, OddFile kind) {
  std::filesystem::create_directories(path.parent_path());
  bool made = true;
  switch (kind) {
    case OddFile::Directory:
      made = std::filesystem::create_directory(path);
      break;
    case OddFile::Fifo:
      made = mkfifo(path.c_str(), 0600) == 0;
      break;
    case OddFile::DeviceLink:
      std::filesystem::create_symlink("/dev/zero", path);
      break;
    case OddFile::Socket: {
      // Bound and closed: the file stays, with nobody listening.
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
      const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
      made = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
      if (fd >= 0) close(fd);
      break;
    }
  }
  if (!made) throw std::runtime_error("cannot place " + std::string(odd_file_name(kind)) + " at " + path.string());
}

}  // namespace quillo::platform::fake

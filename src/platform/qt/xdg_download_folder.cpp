#include "xdg_download_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace quillo::platform::qt {

Result<std::string> XdgDownloadFolder::path() {
  // Qt reads user-dirs.dirs from XDG_CONFIG_HOME (else ~/.config) and falls back to ~/Downloads.
  QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
  // The configuration may only hold absolute paths or ones under $HOME; Qt would hand any other
  // value on as it stands, which then names a folder under the current directory.
  if (!QDir::isAbsolutePath(folder)) {
    if (qEnvironmentVariableIsEmpty("HOME")) return Error{"HOME is not set"};
    folder = QDir::homePath() + QStringLiteral("/Downloads");
  }
  return folder.toStdString();
}

Result<void> XdgDownloadFolder::create(const std::string& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return Error{error.message()};
  return {};
}

Result<FileClaim> XdgDownloadFolder::claim_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (errno == EEXIST) return FileClaim::Taken;
    return Error{std::strerror(errno)};
  }
  ::close(fd);
  return FileClaim::Claimed;
}

void XdgDownloadFolder::release_empty_file(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0) ::unlink(path.c_str());
}

}  // namespace quillo::platform::qt

#include "directory_installation.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "archive_unpack.h"
#include "install_manifest.h"

namespace quillo::platform::qt {
namespace {

namespace fs = std::filesystem;

std::string system_error(const std::string& what) { return what + ": " + std::strerror(errno); }

bool is_executable_file(const fs::path& path) {
  std::error_code error;
  const fs::file_status status = fs::symlink_status(path, error);
  return !error && fs::is_regular_file(status) && (status.permissions() & fs::perms::owner_exec) != fs::perms::none;
}

// Puts `staged` in place of `installed`; the old content ends at `staged` or is removed.
Result<void> put_in_place(const std::string& staged, const std::string& installed) {
  if (renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, installed.c_str(), RENAME_EXCHANGE) == 0) return {};
  // Some file systems cannot exchange; two renames leave a moment without the directory.
  if (errno != EINVAL && errno != ENOSYS) return Error{system_error("replacing " + installed)};
  const std::string aside = staged + ".old";
  if (rename(installed.c_str(), aside.c_str()) != 0) return Error{system_error("moving " + installed + " aside")};
  if (rename(staged.c_str(), installed.c_str()) != 0) {
    const std::string failure = system_error("replacing " + installed);
    rename(aside.c_str(), installed.c_str());
    return Error{failure};
  }
  std::error_code ignored;
  fs::remove_all(aside, ignored);
  return {};
}

}  // namespace

Result<void> DirectoryInstallation::replace_with_archive(const std::string& archive_path) {
  struct stat installed {};
  if (stat(directory_.c_str(), &installed) != 0 || !S_ISDIR(installed.st_mode)) {
    return Error{system_error("the installed directory " + directory_)};
  }
  if (Result<void> own = check_own_folder(directory_, executable_name_); !own) {
    return Error{"refused to replace a folder that is not the application's own: " + own.error()};
  }
  // Beside the installed directory, so that the final rename stays on one file system.
  std::string staged = directory_ + ".update-XXXXXX";
  if (mkdtemp(staged.data()) == nullptr) return Error{system_error("preparing the update beside " + directory_)};
  chmod(staged.c_str(), installed.st_mode & 07777);

  Result<void> result = unpack_tar_gz(archive_path, staged);
  if (result && !is_executable_file(fs::path(staged) / executable_name_)) {
    result = Error{"the release archive holds no executable " + executable_name_};
  }
  // Without its manifest the new folder would refuse every later update.
  if (result) {
    if (Result<void> own = check_own_folder(staged, executable_name_); !own) {
      result = Error{"the release archive is not a complete application folder: " + own.error()};
    }
  }
  if (result) result = put_in_place(staged, directory_);
  // After a successful exchange the staging directory holds the old content.
  std::error_code ignored;
  fs::remove_all(staged, ignored);
  return result;
}

}  // namespace quillo::platform::qt

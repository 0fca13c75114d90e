#pragma once
#include <string>

#include "installation.h"

namespace quillo::platform::qt {

// The installed application is the directory that holds the executable, when its manifest marks
// it as the application's own (install_manifest.h); any other directory is never touched. A
// release replaces it whole: the archive is unpacked into a fresh directory beside it, checked
// (executable and manifest), and then exchanged with the installed one in a single rename, so
// that the path holds either the old content or the new, never a mixture.
class DirectoryInstallation : public Installation {
 public:
  // `directory`: absolute path of the installed directory; `executable_name`: the file a release
  // must hold at its top level (the restart starts it).
  DirectoryInstallation(std::string directory, std::string executable_name)
      : directory_(std::move(directory)), executable_name_(std::move(executable_name)) {}
  Result<void> replace_with_archive(const std::string& archive_path) override;

 private:
  std::string directory_;
  std::string executable_name_;
};

}  // namespace quillo::platform::qt

#pragma once
#include "download_folder.h"

namespace quillo::platform::qt {

// XDG_DOWNLOAD_DIR as the user-dirs configuration gives it, else ~/Downloads.
class XdgDownloadFolder : public DownloadFolder {
 public:
  Result<std::string> path() override;
  Result<void> create(const std::string& folder) override;
  Result<FileClaim> claim_file(const std::string& path) override;
  void release_empty_file(const std::string& path) override;
};

}  // namespace quillo::platform::qt

#pragma once
// An in-memory download folder and a browser that records what it was asked to open.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "download_folder.h"
#include "system_browser.h"

namespace quillo::platform::fake {

class FakeDownloadFolder : public DownloadFolder {
 public:
  Result<std::string> path() override;
  Result<void> create(const std::string& folder) override;
  Result<FileClaim> claim_file(const std::string& path) override;
  void release_empty_file(const std::string& path) override;

  std::optional<std::string> folder = "/home/reader/Downloads";  // none: the home folder is unknown
  std::set<std::string> folders;                                 // those that exist
  std::map<std::string, std::string> files;                      // path to contents
  std::optional<std::string> refuse_create;                      // the system's error
  std::optional<std::string> refuse_claim;
};

class FakeSystemBrowser : public SystemBrowser {
 public:
  Result<void> open(const std::string& url) override;
  std::vector<std::string> opened;
  std::optional<std::string> refuse;
};

}  // namespace quillo::platform::fake

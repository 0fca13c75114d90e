/*
 * Files and folders exist only as entries in memory, and a claim is an entry with empty contents.
 */
#include "fake_web_services.h"

namespace quillo::platform::fake {

Result<std::string> FakeDownloadFolder::path() {
  if (!folder) return Error{"HOME is not set"};
  return *folder;
}

Result<void> FakeDownloadFolder::create(const std::string& path) {
  if (refuse_create) return Error{*refuse_create};
  folders.insert(path);
  return {};
}

Result<FileClaim> FakeDownloadFolder::claim_file(const std::string& path) {
  if (refuse_claim) return Error{*refuse_claim};
  // Files and folders share one set of names, so a folder also blocks a claim.
  if (files.count(path) || folders.count(path)) return FileClaim::Taken;
  files[path] = "";
  return FileClaim::Claimed;
}

void FakeDownloadFolder::release_empty_file(const std::string& path) {
  auto it = files.find(path);
  // A file that has received contents since its claim is kept.
  if (it != files.end() && it->second.empty()) files.erase(it);
}

Result<void> FakeSystemBrowser::open(const std::string& url) {
  if (refuse) return Error{*refuse};
  opened.push_back(url);
  return {};
}

}  // namespace quillo::platform::fake

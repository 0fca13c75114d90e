/*
 * Turns a page's suggested name into a path claimed in the download folder, then reports how the
 * download ended. A refusal at any step is both logged and returned with the same text.
 */
#include "downloads.h"

#include "download_names.h"

namespace quillo::shell {

Result<std::string> place_download(platform::AppHandle& app, const platform::DownloadRequest& request) {
  platform::DownloadFolder& downloads = app.services().downloads;
  const std::string name = safe_download_name(request.suggested_name);
  auto refuse = [&app, &name](const std::string& why) -> Result<std::string> {
    app.print_to_stderr("Could not save the download " + name + ": " + why);
    return Error{why};
  };
  Result<std::string> folder = downloads.path();
  if (!folder) return refuse(folder.error());
  if (Result<void> made = downloads.create(*folder); !made) return refuse(made.error());
  // Claiming, not just looking, keeps two downloads off one name. If "notes.txt" is taken, n = 1
  // tries "notes (1).txt"; only a claim or an error ends the loop.
  for (int n = 0;; ++n) {
    const std::string path = *folder + "/" + numbered_name(name, n);
    Result<platform::FileClaim> claim = downloads.claim_file(path);
    if (!claim) return refuse(claim.error());
    if (*claim == platform::FileClaim::Claimed) return path;
  }
}

void report_download(platform::AppHandle& app, const platform::DownloadOutcome& outcome) {
  if (outcome.completed) {
    app.print_to_stderr("Saved the download to " + outcome.path);
    return;
  }
  // The claim is given back, so a failed download does not keep its name occupied.
  app.services().downloads.release_empty_file(outcome.path);
  app.print_to_stderr("The download to " + outcome.path + " failed: " + outcome.failure);
}

}  // namespace quillo::shell

#pragma once
// Saving what the pages download into the user's download folder, never over an existing file.
#include "app.h"

namespace quillo::shell {

// Gives the path the download is saved to, claimed already, or refuses it; either way says why on
// standard error when refused.
Result<std::string> place_download(platform::AppHandle& app, const platform::DownloadRequest& request);

// Says on standard error where the download went, or why it did not.
void report_download(platform::AppHandle& app, const platform::DownloadOutcome& outcome);

}  // namespace quillo::shell

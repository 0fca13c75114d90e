#pragma once
#include "app.h"

class QWebEngineProfile;

namespace quillo::platform::qt {

// Saves the downloads of every page of `profile` where `place` says, and tells `done` how each
// ended. Without `place` every download is refused.
void route_downloads(QWebEngineProfile& profile, AppHandle& app, DownloadHandler place, DownloadDoneHandler done);

}  // namespace quillo::platform::qt

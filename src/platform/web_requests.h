#pragma once
// What the pages of a window ask beyond showing the application's own pages: going to another
// address, opening a new browsing context, and saving a download.
#include <functional>
#include <string>

#include "result.h"

namespace quillo::platform {

class AppHandle;

struct NavigationRequest {
  std::string url;  // fully encoded
  // The application's own origin, whose pages are the only ones its windows show.
  bool own_origin = false;
  // A link with a target such as _blank, or window.open; such a request never gets a window.
  bool new_browsing_context = false;
};
// Answers whether the window may load the address itself.
using NavigationHandler = std::function<bool(AppHandle&, const NavigationRequest&)>;

struct DownloadRequest {
  std::string suggested_name;
};
// Answers the path the download is saved to, or why it is refused.
using DownloadHandler = std::function<Result<std::string>(AppHandle&, const DownloadRequest&)>;

struct DownloadOutcome {
  std::string path;
  bool completed = false;
  std::string failure;  // when not completed
};
using DownloadDoneHandler = std::function<void(AppHandle&, const DownloadOutcome&)>;

struct WebRequestHandlers {
  NavigationHandler navigation;
  DownloadHandler download;
  DownloadDoneHandler download_done;
};

}  // namespace quillo::platform

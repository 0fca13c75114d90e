#include "desktop_browser.h"

#include <QDesktopServices>
#include <QUrl>

namespace quillo::platform::qt {

Result<void> DesktopBrowser::open(const std::string& url) {
  const QUrl address = QUrl::fromEncoded(QByteArray::fromStdString(url), QUrl::StrictMode);
  if (!address.isValid()) return Error{"not a valid address"};
  // Outside Flatpak and Snap, Qt starts xdg-open from the PATH, detached, with the address as its
  // one argument: no shell ever reads the address.
  if (!QDesktopServices::openUrl(address)) return Error{"no program to open web addresses was found"};
  return {};
}

}  // namespace quillo::platform::qt

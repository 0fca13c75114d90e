#include "page_navigation.h"

#include <QWebEngineNavigationRequest>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>

#include "host_bridge.h"

namespace quillo::platform::qt {
namespace {

NavigationRequest request_for(const QUrl& url, bool new_browsing_context) {
  return NavigationRequest{url.toEncoded().toStdString(), is_own_origin(url.toString()), new_browsing_context};
}

}  // namespace

void route_navigation(QWebEnginePage& page, AppHandle& app, NavigationHandler handler) {
  if (!handler) return;
  QObject::connect(&page, &QWebEnginePage::navigationRequested, &page,
                   [&app, handler](QWebEngineNavigationRequest& request) {
                     // Frames inside a page are the page's business (and its content-security
                     // policy's); only the window's own address is guarded here.
                     if (!request.isMainFrame()) return;
                     if (!handler(app, request_for(request.url(), false))) request.reject();
                   });
  QObject::connect(&page, &QWebEnginePage::newWindowRequested, &page,
                   [&app, handler](QWebEngineNewWindowRequest& request) {
                     // A request that no page is opened in is dropped: no window is made.
                     (void)handler(app, request_for(request.requestedUrl(), true));
                   });
}

}  // namespace quillo::platform::qt

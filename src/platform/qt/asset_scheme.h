#pragma once
// Answers the web views' requests for the application's own origin.
#include <QWebEngineUrlSchemeHandler>

#include "app.h"

namespace quillo::platform::qt {

// Must run before the QApplication exists.
void register_own_scheme();

class AssetSchemeHandler : public QWebEngineUrlSchemeHandler {
 public:
  AssetSchemeHandler(AssetAnswer answer, QObject* parent);
  void requestStarted(QWebEngineUrlRequestJob* job) override;

 private:
  AssetAnswer answer_;
};

}  // namespace quillo::platform::qt

#pragma once
// Answers the web views' requests for the application's own origin.
#include <QWebEngineUrlSchemeHandler>

#include "app.h"

namespace quillo::platform::qt {

// Must run before the QApplication exists.
void register_own_scheme();

class AssetSchemeHandler : public QWebEngineUrlSchemeHandler {
 public:
  // `answered` learns each path once its reply has been handed over, on the main thread.
  using Answered = std::function<void(const std::string& path)>;
  AssetSchemeHandler(AssetAnswer answer, QObject* parent, Answered answered = {});
  void requestStarted(QWebEngineUrlRequestJob* job) override;

 private:
  AssetAnswer answer_;
  Answered answered_;
};

}  // namespace quillo::platform::qt

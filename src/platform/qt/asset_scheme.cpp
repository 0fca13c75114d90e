#include "asset_scheme.h"

#include <QIODevice>
#include <QPointer>
#include <cstring>
#include <memory>
#include <QThreadPool>
#include <QUrl>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include "host_bridge.h"

namespace quillo::platform::qt {
namespace {

// Serves a body that the asset server may share with other responses, without copying it.
class SharedBodyDevice : public QIODevice {
 public:
  SharedBodyDevice(std::shared_ptr<const std::string> body, QObject* parent)
      : QIODevice(parent), body_(std::move(body)) {
    open(QIODevice::ReadOnly);
  }
  qint64 size() const override { return static_cast<qint64>(body_->size()); }
  bool isSequential() const override { return false; }

 protected:
  qint64 readData(char* data, qint64 max) override {
    const qint64 left = size() - pos();
    const qint64 count = std::min(max, left);
    if (count <= 0) return left == 0 ? -1 : 0;
    std::memcpy(data, body_->data() + pos(), static_cast<std::size_t>(count));
    return count;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  std::shared_ptr<const std::string> body_;
};

}  // namespace

void register_own_scheme() {
  QWebEngineUrlScheme scheme(kOwnScheme);
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalAccessAllowed |
                  QWebEngineUrlScheme::CorsEnabled);
  QWebEngineUrlScheme::registerScheme(scheme);
}

AssetSchemeHandler::AssetSchemeHandler(AssetAnswer answer, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent), answer_(std::move(answer)) {}

void AssetSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
  const QUrl url = job->requestUrl();
  if (url.host() != QLatin1String(kOwnHost)) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  // Kept encoded: the table is the only source, so escapes and ".." simply miss.
  const std::string path = url.path(QUrl::FullyEncoded).toStdString();
  QPointer<QWebEngineUrlRequestJob> guarded(job);
  AssetAnswer answer = answer_;
  // Decompressing the runtime's WebAssembly takes tens of milliseconds: keep it off the
  // main thread, where the windows and the other requests live.
  QThreadPool::globalInstance()->start([guarded, answer, path, handler = QPointer<QObject>(this)] {
    auto reply = std::make_shared<AssetReply>(answer(path));
    QMetaObject::invokeMethod(
        handler.data(),
        [guarded, reply] {
          if (!guarded) return;
          if (!reply->found) {
            guarded->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
          }
          guarded->reply(QByteArray::fromStdString(reply->mime), new SharedBodyDevice(reply->body, guarded));
        },
        Qt::QueuedConnection);
  });
}

}  // namespace quillo::platform::qt

#include "asset_scheme.h"

#include <QBuffer>
#include <QPointer>
#include <QThreadPool>
#include <QUrl>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include "host_bridge.h"

namespace quillo::platform::qt {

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
          auto* buffer = new QBuffer(guarded);
          buffer->setData(QByteArray::fromStdString(reply->body));
          buffer->open(QIODevice::ReadOnly);
          guarded->reply(QByteArray::fromStdString(reply->mime), buffer);
        },
        Qt::QueuedConnection);
  });
}

}  // namespace quillo::platform::qt

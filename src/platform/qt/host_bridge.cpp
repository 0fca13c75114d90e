#include "host_bridge.h"

#include <QPointer>
#include <QUrl>
#include <QWebEnginePage>
#include <exception>

namespace quillo::platform::qt {

bool is_own_origin(const QString& url) {
  const QUrl parsed(url);
  return parsed.scheme() == QLatin1String(kOwnScheme) && parsed.host() == QLatin1String(kOwnHost);
}

HostBridge::HostBridge(QString label, QWebEnginePage* page, Sink sink, QObject* parent)
    : QObject(parent), label_(std::move(label)), page_(page), sink_(std::move(sink)) {}

void HostBridge::send_event(const QString& name, const QString& payload_json) {
  if (!is_own_origin(page_->url().toString())) return;
  emit event(name, payload_json);
}

void HostBridge::invoke(int id, const QString& command, const QString& args) {
  QPointer<HostBridge> self(this);
  auto send = [self, id](bool ok, const Json& value) {
    const QString text = QString::fromStdString(page_json_text(value));
    // Answers may come from any thread; the signal must leave from the bridge's own.
    QMetaObject::invokeMethod(
        self.data(),
        [self, id, ok, text] {
          if (self) emit self->reply(id, ok, text);
        },
        Qt::QueuedConnection);
  };
  Responder responder(send);
  if (!is_own_origin(page_->url().toString())) {
    responder.reject("commands are answered only for the application's own pages");
    return;
  }
  // Called from the web channel's slot: an exception leaving it would end the process, so a
  // command that fails that way answers an error instead.
  try {
    sink_(Invocation{label_.toStdString(), command.toStdString(), args.toStdString(), responder});
  } catch (const std::exception&) {
    responder.reject("the command could not be carried out");
  }
}

}  // namespace quillo::platform::qt

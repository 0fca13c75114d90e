#pragma once
// The object a page reaches through the web channel: commands in, replies and events out.
#include <QObject>
#include <QString>
#include <functional>

#include "invocation.h"

class QWebEnginePage;

namespace quillo::platform::qt {

class HostBridge : public QObject {
  Q_OBJECT

 public:
  using Sink = std::function<void(Invocation)>;
  HostBridge(QString label, QWebEnginePage* page, Sink sink, QObject* parent);

  // Called by the page; `args` is the JSON text of the one argument object.
  Q_INVOKABLE void invoke(int id, const QString& command, const QString& args);

  // Sent only while the view shows a page of the application's own origin: the channel reaches
  // whatever document the view holds, and events carry what the user captured.
  void send_event(const QString& name, const QString& payload_json);

 signals:
  void reply(int id, bool ok, const QString& value);
  void event(const QString& name, const QString& payload);

 private:
  QString label_;
  QWebEnginePage* page_;
  Sink sink_;
};

// True for addresses of the application's own origin, the only pages that get the bridge.
bool is_own_origin(const QString& url);

inline constexpr char kOwnScheme[] = "quillo";
inline constexpr char kOwnHost[] = "localhost";

}  // namespace quillo::platform::qt

#include "single_instance.h"

#include <QDir>
#include <QLocalSocket>
#include <nlohmann/json.hpp>
#include <unistd.h>

namespace quillo::platform::qt {
namespace {

constexpr int kConnectTimeoutMs = 500;
constexpr int kWriteTimeoutMs = 2000;

}  // namespace

QString SingleInstance::channel_name(const std::string& identifier, const QString& runtime_dir) {
  const QString name = QString::fromStdString(identifier) + "-" + QString::number(getuid());
  // Relative paths in the XDG variables are to be ignored.
  if (runtime_dir.isEmpty() || QDir::isRelativePath(runtime_dir)) return name;
  return QDir(runtime_dir).filePath(name);
}

bool SingleInstance::hand_over_to_running(const QString& name, const std::vector<std::string>& args) {
  QLocalSocket socket;
  socket.connectToServer(name);
  if (!socket.waitForConnected(kConnectTimeoutMs)) return false;
  const nlohmann::json message{{"args", args}, {"cwd", QDir::currentPath().toStdString()}};
  socket.write(QByteArray::fromStdString(message.dump() + "\n"));
  socket.waitForBytesWritten(kWriteTimeoutMs);
  socket.disconnectFromServer();
  return true;
}

bool SingleInstance::listen(const QString& name, Handler handler) {
  server_ = std::make_unique<QLocalServer>();
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(name)) {
    // A crashed instance leaves its socket file behind; nobody answered on it above.
    QLocalServer::removeServer(name);
    if (!server_->listen(name)) return false;
  }
  QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this, handler] {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
      QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, handler] {
        if (!socket->canReadLine()) return;
        const auto message = nlohmann::json::parse(socket->readLine().toStdString(), nullptr, false);
        std::vector<std::string> args;
        std::string cwd;
        if (message.is_object()) {
          if (message.contains("args") && message["args"].is_array()) {
            for (const auto& arg : message["args"]) {
              if (arg.is_string()) args.push_back(arg.get<std::string>());
            }
          }
          if (message.contains("cwd") && message["cwd"].is_string()) cwd = message["cwd"].get<std::string>();
        }
        handler(args, cwd);
      });
    }
  });
  return true;
}

}  // namespace quillo::platform::qt

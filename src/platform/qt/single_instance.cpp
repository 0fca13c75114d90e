#include "single_instance.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <nlohmann/json.hpp>

namespace quillo::platform::qt {
namespace {

constexpr int kConnectTimeoutMs = 500;
constexpr int kWriteTimeoutMs = 2000;

// Anyone on the machine may bind or reach a name in the abstract namespace; only a peer of this
// user is an instance of ours.
bool peer_is_this_user(qintptr descriptor) {
  ucred peer{};
  socklen_t length = sizeof peer;
  return getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == getuid();
}

void handle_message(QLocalSocket* socket, const SingleInstance::Handler& handler) {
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
}

}  // namespace

InstanceChannel SingleInstance::channel_for(const std::string& identifier, const QString& runtime_dir) {
  const QString name = QString::fromStdString(identifier) + "-" + QString::number(getuid());
  // Relative paths in the XDG variables are to be ignored.
  if (runtime_dir.isEmpty() || QDir::isRelativePath(runtime_dir)) return {name};
  const QString path = QDir(runtime_dir).filePath(name);
  // A socket address holds 108 bytes, of which Qt 6.4 takes at most 106 for a path. It binds the
  // socket first in a fresh folder beside its final path (ten bytes longer than the folder that
  // holds it; a few more are kept in reserve), then renames it into place: both paths must fit.
  constexpr std::size_t kLongestPath = sizeof(sockaddr_un::sun_path) - 2;
  constexpr std::size_t kQtStagingBytes = 16;
  if (static_cast<std::size_t>(QFile::encodeName(path).size()) <= kLongestPath &&
      static_cast<std::size_t>(QFile::encodeName(QDir(runtime_dir).absolutePath()).size()) + kQtStagingBytes <=
          kLongestPath) {
    return {path};
  }
  // Written as an absolute path so that Qt takes it as it is, whatever the temporary directory.
  return {"/" + name, true};
}

bool SingleInstance::hand_over_to_running(const InstanceChannel& channel, const std::vector<std::string>& args) {
  QLocalSocket socket;
  if (channel.abstract) socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
  socket.connectToServer(channel.name);
  if (!socket.waitForConnected(kConnectTimeoutMs)) return false;
  if (channel.abstract && !peer_is_this_user(socket.socketDescriptor())) return false;
  const nlohmann::json message{{"args", args}, {"cwd", QDir::currentPath().toStdString()}};
  socket.write(QByteArray::fromStdString(message.dump() + "\n"));
  socket.waitForBytesWritten(kWriteTimeoutMs);
  socket.disconnectFromServer();
  return true;
}

bool SingleInstance::listen(const InstanceChannel& channel, Handler handler) {
  server_ = std::make_unique<QLocalServer>();
  server_->setSocketOptions(channel.abstract ? QLocalServer::AbstractNamespaceOption : QLocalServer::UserAccessOption);
  if (!server_->listen(channel.name)) {
    // A crashed instance leaves its socket file behind; nobody answered on it above. An abstract
    // name goes with its process.
    if (channel.abstract) return false;
    QLocalServer::removeServer(channel.name);
    if (!server_->listen(channel.name)) return false;
  }
  const bool check_peer = channel.abstract;
  QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this, handler, check_peer] {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
      QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      if (check_peer && !peer_is_this_user(socket->socketDescriptor())) {
        socket->abort();
        socket->deleteLater();
        continue;
      }
      QObject::connect(socket, &QLocalSocket::readyRead, socket,
                       [socket, handler] { handle_message(socket, handler); });
    }
  });
  return true;
}

}  // namespace quillo::platform::qt

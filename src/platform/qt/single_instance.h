#pragma once
// One running instance per user: a later launch hands its arguments over a local socket.
#include <QLocalServer>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quillo::platform::qt {

// Where the instances meet.
struct InstanceChannel {
  QString name;
  // In Linux's abstract socket namespace: a name without a file, for when no file path fits.
  bool abstract = false;
};

class SingleInstance {
 public:
  using Handler = std::function<void(const std::vector<std::string>& args, const std::string& cwd)>;

  // True when another instance of this user took this launch's arguments; the caller then ends
  // the process.
  static bool hand_over_to_running(const InstanceChannel& channel, const std::vector<std::string>& args);
  // Listens for later launches of this user; false when the channel cannot be opened.
  bool listen(const InstanceChannel& channel, Handler handler);

  // A socket in `runtime_dir` (XDG_RUNTIME_DIR: per user, mode 0700, where nobody else can
  // create or replace it); without an absolute one, a name Qt puts in the shared temporary
  // directory. When the socket's path would not fit in a socket address (108 bytes),
  // a name in the abstract namespace, where the peer's user is checked on every connection.
  static InstanceChannel channel_for(const std::string& identifier, const QString& runtime_dir);

 private:
  std::unique_ptr<QLocalServer> server_;
};

}  // namespace quillo::platform::qt

#pragma once
// One running instance per user: a later launch hands its arguments over a local socket.
#include <QLocalServer>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quillo::platform::qt {

class SingleInstance {
 public:
  using Handler = std::function<void(const std::vector<std::string>& args, const std::string& cwd)>;

  // True when another instance took this launch's arguments; the caller then ends the process.
  static bool hand_over_to_running(const QString& name, const std::vector<std::string>& args);
  // Listens for later launches; false when the channel cannot be opened.
  bool listen(const QString& name, Handler handler);

  // A socket in `runtime_dir` (XDG_RUNTIME_DIR: per user, mode 0700, where nobody else can
  // create or replace it); without an absolute one, a name Qt puts in the shared temporary
  // directory.
  static QString channel_name(const std::string& identifier, const QString& runtime_dir);

 private:
  std::unique_ptr<QLocalServer> server_;
};

}  // namespace quillo::platform::qt

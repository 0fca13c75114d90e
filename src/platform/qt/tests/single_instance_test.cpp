#include "single_instance.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <chrono>
#include <filesystem>
#include <optional>

#include "offscreen_application.h"

namespace quillo::platform::qt {
namespace {

namespace fs = std::filesystem;

// A runtime directory whose socket path needs `length` bytes.
fs::path runtime_dir_for(const std::string& identifier, std::size_t length) {
  const std::string name = identifier + "-" + std::to_string(getuid());
  std::string dir = (fs::temp_directory_path() / ("quillo-runtime-" + std::to_string(getpid()))).string();
  dir += "/" + std::string(length - dir.size() - name.size() - 2, 'r');
  return dir;
}

struct Received {
  std::optional<std::vector<std::string>> args;
};

// Runs the event loop until the launch's arguments arrive or two seconds pass.
void wait_for(const Received& received) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!received.args && std::chrono::steady_clock::now() < deadline) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
}

TEST(SingleInstance, ARuntimeFolderTooDeepForASocketPathStillKeepsOneInstance) {
  ensure_offscreen_application();
  const std::string identifier = "com.quillo.test-" + std::to_string(getpid());
  for (std::size_t length : {std::size_t(60), std::size_t(106), std::size_t(107), std::size_t(300)}) {
    SCOPED_TRACE(length);
    const fs::path runtime = runtime_dir_for(identifier, length);
    fs::create_directories(runtime);
    const InstanceChannel channel = SingleInstance::channel_for(identifier, QString::fromStdString(runtime.string()));
    EXPECT_EQ(channel.abstract, length > 106);

    Received received;
    SingleInstance running;
    ASSERT_TRUE(running.listen(channel, [&received](const auto& args, const auto&) { received.args = args; }));
    // An abstract name cannot be taken twice. (A socket file is: the launch that finds nobody
    // answering on it replaces what a crashed instance left.)
    if (channel.abstract) {
      EXPECT_FALSE(SingleInstance().listen(channel, [](const auto&, const auto&) {}));
    }
    ASSERT_TRUE(SingleInstance::hand_over_to_running(channel, {"--from-second"}));
    wait_for(received);
    EXPECT_EQ(received.args, std::vector<std::string>{"--from-second"});
    fs::remove_all(fs::temp_directory_path() / ("quillo-runtime-" + std::to_string(getpid())));
  }
}

TEST(SingleInstance, TheChannelIsTheUsersOwn) {
  const QString uid = QString::number(getuid());
  EXPECT_EQ(SingleInstance::channel_for("com.quillo.mac", "/run/user/1000").name,
            "/run/user/1000/com.quillo.mac-" + uid);
  // Relative runtime folders are ignored, as the XDG rules ask.
  EXPECT_EQ(SingleInstance::channel_for("com.quillo.mac", "run").name, "com.quillo.mac-" + uid);
  EXPECT_EQ(SingleInstance::channel_for("com.quillo.mac", "").name, "com.quillo.mac-" + uid);
  const InstanceChannel deep = SingleInstance::channel_for("com.quillo.mac", "/" + QString(200, 'd'));
  EXPECT_TRUE(deep.abstract);
  EXPECT_EQ(deep.name, "/com.quillo.mac-" + uid);
}

}  // namespace
}  // namespace quillo::platform::qt

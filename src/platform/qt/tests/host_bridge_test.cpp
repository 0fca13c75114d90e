#include "host_bridge.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <functional>
#include <memory>
#include <optional>

#include "asset_scheme.h"
#include "needs_display.h"

namespace quillo::platform::qt {
namespace {

// The page side of the channel, as any document in the view could write it: it subscribes to
// the bridge's events and counts the answers to its calls.
constexpr char kListener[] = R"(
  window.received = [];
  window.replies = 0;
  new QWebChannel(qt.webChannelTransport, (channel) => {
    const host = channel.objects.host;
    host.event.connect((name) => window.received.push(name));
    host.reply.connect(() => { window.replies += 1; });
    window.host = host;
  });
)";

constexpr char kPage[] = "<!doctype html><title>page</title><p>page</p>";

QString resource(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Runs the event loop until `done`; the bound only keeps a broken build from hanging.
bool spin_until(const std::function<bool()>& done) {
  QElapsedTimer waited;
  waited.start();
  while (!done()) {
    if (waited.elapsed() > 60000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

class HostBridgeTest : public NeedsDisplay {
 protected:
  static void SetUpTestSuite() {
    if (std::getenv("DISPLAY") == nullptr) return;
    // Chromium's sandbox refuses to start as root.
    if (geteuid() == 0) qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox");
    register_own_scheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    static int argc = 1;
    static char name[] = "host_bridge_test";
    static char* argv[] = {name, nullptr};
    // Never destroyed: tearing Qt down among other static destructors crashes at exit.
    static QApplication* application = new QApplication(argc, argv);
    (void)application;
  }

  void SetUp() override {
    NeedsDisplay::SetUp();
    if (IsSkipped()) return;
    profile_ = std::make_unique<QWebEngineProfile>();
    profile_->installUrlSchemeHandler(kOwnScheme, new AssetSchemeHandler(
                                                      [](std::string_view) {
                                                        return AssetReply{true, "text/html",
                                                                          std::make_shared<const std::string>(kPage)};
                                                      },
                                                      profile_.get()));
    page_ = std::make_unique<QWebEnginePage>(profile_.get());
    auto* channel = new QWebChannel(page_.get());
    bridge_ = new HostBridge(QStringLiteral("main"), page_.get(),
                             [](Invocation call) { call.responder.resolve(nullptr); }, page_.get());
    channel->registerObject(QStringLiteral("host"), bridge_);
    page_->setWebChannel(channel, QWebEngineScript::MainWorld);
    QWebEngineScript listener;
    listener.setSourceCode(resource(QStringLiteral(":/qtwebchannel/qwebchannel.js")) + kListener);
    listener.setInjectionPoint(QWebEngineScript::DocumentCreation);
    listener.setWorldId(QWebEngineScript::MainWorld);
    page_->scripts().insert(listener);
  }

  void TearDown() override {
    page_.reset();
    profile_.reset();
  }

  QVariant evaluate(const QString& script) {
    std::optional<QVariant> result;
    page_->runJavaScript(script, [&result](const QVariant& value) { result = value; });
    EXPECT_TRUE(spin_until([&] { return result.has_value(); })) << script.toStdString();
    return result.value_or(QVariant());
  }

  // Loads `url`, then sends one event between two calls of the page: the answer to the second
  // call travels behind the event, so once it is in, the event has arrived or never will.
  std::string events_received_at(const QUrl& url) {
    bool loaded = false;
    QObject::connect(page_.get(), &QWebEnginePage::loadFinished, page_.get(), [&loaded](bool ok) { loaded = ok; });
    page_->load(url);
    EXPECT_TRUE(spin_until([&] { return loaded; }));
    EXPECT_TRUE(spin_until([&] { return evaluate("window.host !== undefined").toBool(); }));
    evaluate("window.host.invoke(1, 'log', '{}')");
    EXPECT_TRUE(spin_until([&] { return evaluate("window.replies").toInt() == 1; }));
    EXPECT_EQ(evaluate("location.href").toString(), url.toString());

    bridge_->send_event(QStringLiteral("capture-started"), QStringLiteral("null"));
    evaluate("window.host.invoke(2, 'log', '{}')");
    EXPECT_TRUE(spin_until([&] { return evaluate("window.replies").toInt() == 2; }));
    return evaluate("window.received.join(' ')").toString().toStdString();
  }

  std::unique_ptr<QWebEngineProfile> profile_;
  std::unique_ptr<QWebEnginePage> page_;
  HostBridge* bridge_ = nullptr;
};

TEST_F(HostBridgeTest, EventsReachOnlyPagesOfTheOwnOrigin) {
  EXPECT_EQ(events_received_at(QUrl(QStringLiteral("quillo://localhost/app.html"))), "capture-started");

  QTemporaryDir folder;
  const QString foreign = QDir(folder.path()).filePath(QStringLiteral("foreign.html"));
  QFile file(foreign);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(kPage);
  file.close();
  EXPECT_EQ(events_received_at(QUrl::fromLocalFile(foreign)), "");
}

}  // namespace
}  // namespace quillo::platform::qt

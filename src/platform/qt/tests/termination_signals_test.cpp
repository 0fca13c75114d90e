#include "termination_signals.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <csignal>
#include <cstdlib>

#include "offscreen_application.h"

namespace quillo::platform::qt {
namespace {

constexpr int kEndedInOrder = 0;
constexpr int kNeverEnded = 3;

// Runs in a child process of its own, where a signal can end nothing but the child. `first`
// arrives while the loop runs; `while_ending`, when given, arrives as the quit it asked for runs.
[[noreturn]] void signal_then(int first, int while_ending) {
  ensure_offscreen_application();
  bool quit_ran = false;
  TerminationSignals watcher([&] {
    if (while_ending != 0) raise(while_ending);
    quit_ran = true;
    QCoreApplication::exit(0);
  });
  QTimer::singleShot(0, [first] { raise(first); });
  QTimer::singleShot(20'000, [] { QCoreApplication::exit(kNeverEnded); });
  const int code = QCoreApplication::exec();
  std::_Exit(quit_ran && code == 0 ? kEndedInOrder : kNeverEnded);
}

TEST(TerminationSignalsDeathTest, EachSignalQuitsInOrderAndTheSameOneAgainEndsAtOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    EXPECT_EXIT(signal_then(signal, 0), testing::ExitedWithCode(kEndedInOrder), "");
    EXPECT_EXIT(signal_then(signal, signal), testing::KilledBySignal(signal), "");
  }
  // A logout sends SIGTERM and SIGHUP together: the second joins the quit under way.
  EXPECT_EXIT(signal_then(SIGTERM, SIGHUP), testing::ExitedWithCode(kEndedInOrder), "");
}

}  // namespace
}  // namespace quillo::platform::qt

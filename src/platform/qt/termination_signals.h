#pragma once
// SIGTERM, SIGINT and SIGHUP (kill, Ctrl+C in the starting terminal, a logout) as an orderly
// quit on the main thread instead of the default instant death, which loses what the pages
// wrote last. A handler may do only async-signal-safe work, so it writes the signal's number
// into a pipe that the event loop watches.
#include <functional>
#include <memory>

class QSocketNotifier;

namespace quillo::platform::qt {

class TerminationSignals {
 public:
  // `on_signal` runs on the thread that creates this object, once, from its event loop.
  // The same signal a second time while the process ends kills it at once.
  explicit TerminationSignals(std::function<void()> on_signal);
  ~TerminationSignals();
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

 private:
  void drain();

  std::function<void()> on_signal_;
  std::unique_ptr<QSocketNotifier> notifier_;
  bool reported_ = false;
};

}  // namespace quillo::platform::qt

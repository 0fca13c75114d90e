#include "termination_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <csignal>

namespace quillo::platform::qt {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// A signal handler reaches nothing but globals. Only one watcher exists in a process.
int pipe_ends[2] = {-1, -1};
std::atomic<int> first_signal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler needs a lock-free atomic");

extern "C" void on_termination_signal(int number) {
  int expected = 0;
  if (!first_signal.compare_exchange_strong(expected, number)) {
    // The same signal again (a second Ctrl+C) while ending: its default action, now. Another
    // signal joins the quit already under way: a logout sends SIGTERM and SIGHUP together.
    if (expected != number) return;
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(number, &fallback, nullptr);
    raise(number);
    return;
  }
  const int saved_errno = errno;
  const char byte = static_cast<char>(number);
  // Non-blocking: with the pipe full a quit is already on its way.
  (void)!write(pipe_ends[1], &byte, 1);
  errno = saved_errno;
}

bool open_pipe() {
  if (pipe_ends[0] >= 0) return true;
  return pipe2(pipe_ends, O_CLOEXEC | O_NONBLOCK) == 0;
}

void set_disposition(void (*handler)(int)) {
  for (int number : kSignals) {
    struct sigaction current {};
    sigaction(number, nullptr, &current);
    // Started under nohup (or by a parent that ignores a signal): keep ignoring it.
    if (current.sa_handler == SIG_IGN) continue;
    struct sigaction wanted {};
    wanted.sa_handler = handler;
    sigemptyset(&wanted.sa_mask);
    wanted.sa_flags = SA_RESTART;
    sigaction(number, &wanted, nullptr);
  }
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void()> on_signal) : on_signal_(std::move(on_signal)) {
  if (!open_pipe()) return;  // without the pipe the signals keep their default action
  first_signal.store(0);
  notifier_ = std::make_unique<QSocketNotifier>(pipe_ends[0], QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { drain(); });
  set_disposition(on_termination_signal);
}

TerminationSignals::~TerminationSignals() {
  if (notifier_) set_disposition(SIG_DFL);
}

void TerminationSignals::drain() {
  char bytes[16];
  while (read(pipe_ends[0], bytes, sizeof bytes) > 0) {
  }
  if (reported_) return;
  reported_ = true;
  if (on_signal_) on_signal_();
}

}  // namespace quillo::platform::qt

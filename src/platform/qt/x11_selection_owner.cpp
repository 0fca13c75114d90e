/*
 * Keeps an X selection available by answering other clients' requests on a serving thread with its
 * own connection. own() starts that thread on first use, leaves the contents in requested_, writes
 * a byte to the wake_ pipe and blocks until result_ is posted. run() turns X events into replies:
 * small data goes out in one property, larger data through a transfer that advances when the
 * requestor deletes the property. mutex_ guards requested_, result_ and stopping_, while
 * contents_, owning_, acquired_ and transfers_ belong to the serving thread and are used without
 * it.
 */
#include "x11_selection_owner.h"

#include <X11/Xatom.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace quillo::platform::qt {
namespace {

using namespace std::chrono_literals;

// A requestor that stops taking increments for this long has gone away.
constexpr auto kTransferPatience = 10s;
constexpr auto kTimestampPatience = 1s;
constexpr std::size_t kLargestIncrement = 256 * 1024;

}  // namespace

// The flag is set before the byte is written, so the woken thread finds it. The pipe is closed
// after the join because run() polls and reads it until then. If no thread was started, there is
// nothing to undo.
X11SelectionOwner::~X11SelectionOwner() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  const char wake = 1;
  (void)!write(wake_[1], &wake, 1);
  thread_.join();
  close(wake_[0]);
  close(wake_[1]);
}

// Runs inside own() with mutex_ held. On failure thread_ stays unstarted, so the next own() tries
// again. The thread comes last because run() uses the window, atoms and increment size set before
// it.
bool X11SelectionOwner::start() {
  auto connection = std::make_unique<X11Connection>();
  if (!connection->ok() || pipe(wake_) != 0) return false;
  connection_ = std::move(connection);
  window_ = connection_->make_hidden_window(PropertyChangeMask);
  selection_ = connection_->atom(selection_name_);
  targets_ = connection_->atom("TARGETS");
  timestamp_ = connection_->atom("TIMESTAMP");
  incr_ = connection_->atom("INCR");
  // Large answers go in increments: never more than one request can carry, and small enough that
  // the server need not hold megabytes per requestor at once.
  long request_units = XExtendedMaxRequestSize(connection_->display());
  if (request_units == 0) request_units = XMaxRequestSize(connection_->display());
  // Request sizes count 4-byte units, and 1024 bytes are left for the request's own header. With
  // 65535 units that gives 65535 * 4 - 1024 = 261116 bytes, just under the 262144 cap.
  increment_bytes_ = std::min<std::size_t>(static_cast<std::size_t>(request_units) * 4 - 1024, kLargestIncrement);
  XFlush(connection_->display());
  thread_ = std::thread([this] { run(); });
  return true;
}

bool X11SelectionOwner::own(Contents contents) {
  std::unique_lock lock(mutex_);
  if (stopping_ || (!thread_.joinable() && !start())) return false;
  requested_ = std::move(contents);
  // An answer left from an earlier call would otherwise end the wait below at once.
  result_.reset();
  const char wake = 1;
  if (write(wake_[1], &wake, 1) != 1) return false;
  answered_.wait(lock, [this] { return result_.has_value(); });
  return *result_;
}

void X11SelectionOwner::run() {
  Display* display = connection_->display();
  for (;;) {
    pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {wake_[0], POLLIN, 0}};
    // While transfers are open, the loop wakes at least once a second so that stale ones are
    // dropped even if no event comes.
    const int timeout_ms = transfers_.empty() ? -1 : 1000;
    // Xlib may already have read events into its queue, which poll() on the socket would not
    // report, so XPending() is asked first.
    if (XPending(display) == 0 && poll(fds, 2, timeout_ms) < 0 && errno != EINTR) break;
    if (fds[1].revents & POLLIN) {
      char drained[16];
      (void)!read(wake_[0], drained, sizeof drained);
      std::unique_lock lock(mutex_);
      if (stopping_) break;
      if (requested_) {
        contents_ = std::move(*requested_);
        requested_.reset();
        // take_ownership() locks mutex_ itself to post the result, so holding it here would
        // deadlock.
        lock.unlock();
        take_ownership();
      }
    }
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      on_event(event);
    }
    drop_stale_transfers();
  }
  // Nobody may wait for an answer this thread will no longer give.
  std::lock_guard lock(mutex_);
  // Makes later own() calls fail at once instead of waiting for a thread that has ended.
  stopping_ = true;
  result_ = false;
  answered_.notify_all();
}

void X11SelectionOwner::on_event(const XEvent& event) {
  if (event.type == SelectionRequest) {
    serve(event.xselectionrequest);
  } else if (event.type == SelectionClear && event.xselectionclear.selection == selection_ &&
             event.xselectionclear.time >= acquired_) {
    // A clear from before our latest ownership is about contents already replaced.
    owning_ = false;
    // Transfers under way hold their own reference to the data and go on.
    contents_.clear();
  } else if (event.type == PropertyNotify && event.xproperty.state == PropertyDelete) {
    send_increment(event.xproperty.window, event.xproperty.atom);
  }
}

void X11SelectionOwner::take_ownership() {
  Display* display = connection_->display();
  // ICCCM wants a real server time for the ownership, not CurrentTime: a zero-length append to our
  // own property makes the server report one.
  XChangeProperty(display, window_, timestamp_, XA_INTEGER, 32, PropModeAppend, nullptr, 0);
  XFlush(display);
  // Stays CurrentTime if the server's stamp does not arrive within kTimestampPatience.
  Time now = CurrentTime;
  connection_->wait_for_event(kTimestampPatience, [&](XEvent& event) {
    if (event.type == PropertyNotify && event.xproperty.window == window_ && event.xproperty.atom == timestamp_) {
      now = event.xproperty.time;
      return true;
    }
    on_event(event);
    return false;
  });
  XSetSelectionOwner(display, selection_, window_, now);
  // XSetSelectionOwner reports no refusal, so the server is asked who owns the selection now.
  owning_ = XGetSelectionOwner(display, selection_) == window_;
  acquired_ = now;
  if (!owning_) contents_.clear();
  std::lock_guard lock(mutex_);
  result_ = owning_;
  answered_.notify_all();
}

void X11SelectionOwner::serve(const XSelectionRequestEvent& request) {
  // Requestors from before ICCCM name no property and expect the target as one.
  const Atom property = request.property == None ? request.target : request.property;
  XSelectionEvent reply{};
  reply.type = SelectionNotify;
  reply.display = request.display;
  reply.requestor = request.requestor;
  reply.selection = request.selection;
  reply.target = request.target;
  reply.time = request.time;
  // The property is written before the notification is sent, so the requestor finds it in place. A
  // property of None in the reply means the request was refused.
  const bool served = owning_ && request.selection == selection_ && answer(request, property);
  reply.property = served ? property : None;
  XSendEvent(connection_->display(), request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
  XFlush(connection_->display());
}

bool X11SelectionOwner::answer(const XSelectionRequestEvent& request, Atom property) {
  Display* display = connection_->display();
  if (request.target == targets_) {
    std::vector<long> atoms{static_cast<long>(targets_), static_cast<long>(timestamp_)};
    for (const auto& [target, data] : contents_) atoms.push_back(static_cast<long>(target));
    XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
    return true;
  }
  if (request.target == timestamp_) {
    const long time = static_cast<long>(acquired_);
    XChangeProperty(display, request.requestor, property, XA_INTEGER, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&time), 1);
    return true;
  }
  const auto found = std::find_if(contents_.begin(), contents_.end(),
                                  [&](const auto& entry) { return entry.first == request.target; });
  if (found == contents_.end()) return false;
  const X11SelectionData& data = *found->second;
  if (data.bytes.size() > increment_bytes_) {
    const long size = static_cast<long>(data.bytes.size());
    // Selected before the INCR property is written, so that its deletion, which asks for the first
    // increment, is reported to us.
    XSelectInput(display, request.requestor, PropertyChangeMask);
    XChangeProperty(display, request.requestor, property, incr_, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&size), 1);
    transfers_[{request.requestor, property}] = {found->second, 0, std::chrono::steady_clock::now()};
    return true;
  }
  XChangeProperty(display, request.requestor, property, data.type, data.format, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(data.bytes.data()), static_cast<int>(data.item_count()));
  return true;
}

// Property deletions without an entry in transfers_ are ignored. With 262144-byte increments,
// 600000 bytes of format 8 go out as 262144, 262144, 75712 and finally 0 items, and the empty one
// removes the entry.
void X11SelectionOwner::send_increment(Window requestor, Atom property) {
  const auto found = transfers_.find({requestor, property});
  if (found == transfers_.end()) return;
  Transfer& transfer = found->second;
  const X11SelectionData& data = *transfer.data;
  const std::size_t item_size = X11SelectionData::item_size(data.format);
  const std::size_t count = std::min(data.item_count() - transfer.sent_items, increment_bytes_ / item_size);
  // The last increment is empty and ends the transfer.
  XChangeProperty(connection_->display(), requestor, property, data.type, data.format, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(data.bytes.data() + transfer.sent_items * item_size),
                  static_cast<int>(count));
  XFlush(connection_->display());
  transfer.sent_items += count;
  transfer.last_activity = std::chrono::steady_clock::now();
  if (count == 0) transfers_.erase(found);
}

void X11SelectionOwner::drop_stale_transfers() {
  const auto now = std::chrono::steady_clock::now();
  std::erase_if(transfers_, [&](const auto& entry) { return now - entry.second.last_activity > kTransferPatience; });
}

}  // namespace quillo::platform::qt

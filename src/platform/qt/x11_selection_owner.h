#pragma once
// Holds a selection (the CLIPBOARD) with saved contents and serves them to whoever asks, on a
// thread with its own X connection: on X11 the contents stay available only while their owner
// answers.
#include <X11/Xlib.h>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "x11_connection.h"
#include "x11_selection_data.h"

namespace quillo::platform::qt {

class X11SelectionOwner {
 public:
  using Contents = std::vector<std::pair<Atom, std::shared_ptr<const X11SelectionData>>>;

  // Owns the selection named `selection`: CLIPBOARD unless told otherwise.
  explicit X11SelectionOwner(const char* selection = "CLIPBOARD") : selection_name_(selection) {}
  ~X11SelectionOwner();

  // Takes the selection and serves `contents` (target, data) until another client takes it; true
  // once the X server has made us the owner.
  bool own(Contents contents);

 private:
  struct Transfer {  // one answer sent in increments
    std::shared_ptr<const X11SelectionData> data;
    std::size_t sent_items = 0;
    std::chrono::steady_clock::time_point last_activity;
  };

  bool start();
  void run();
  void on_event(const XEvent& event);
  void take_ownership();
  void serve(const XSelectionRequestEvent& request);
  bool answer(const XSelectionRequestEvent& request, Atom property);
  void send_increment(Window requestor, Atom property);
  void drop_stale_transfers();

  const char* selection_name_;
  std::unique_ptr<X11Connection> connection_;
  Window window_ = None;
  Atom selection_ = None;
  Atom targets_ = None;
  Atom timestamp_ = None;
  Atom incr_ = None;
  std::size_t increment_bytes_ = 0;
  int wake_[2] = {-1, -1};
  std::thread thread_;

  // Shared with callers.
  std::mutex mutex_;
  std::condition_variable answered_;
  std::optional<Contents> requested_;
  std::optional<bool> result_;
  bool stopping_ = false;

  // The serving thread's own.
  Contents contents_;
  bool owning_ = false;
  Time acquired_ = CurrentTime;
  std::map<std::pair<Window, Atom>, Transfer> transfers_;
};

}  // namespace quillo::platform::qt

#pragma once
// A system-wide key grab on the X server's root window.
#include <QAbstractNativeEventFilter>
#include <cstdint>
#include <functional>

#include "result.h"
#include "shortcut.h"

namespace quillo::platform::qt {

class X11Shortcut : public QAbstractNativeEventFilter {
 public:
  using Handler = std::function<void(const Shortcut&, const ShortcutEvent&)>;

  // Grabs `shortcut` (Command maps to Super); fails when the X server refuses, e.g. another
  // client holds the same grab.
  Result<void> grab(const Shortcut& shortcut, Handler handler);
  ~X11Shortcut() override;

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

 private:
  Shortcut shortcut_;
  Handler handler_;
  std::uint8_t keycode_ = 0;
  std::uint16_t modifiers_ = 0;
  bool grabbed_ = false;
};

}  // namespace quillo::platform::qt

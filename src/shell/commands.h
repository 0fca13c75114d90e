#pragma once
// The commands pages call on the native side.
#include "app.h"
#include "keychain.h"
#include "process.h"

namespace quillo::shell {

class CommandSurface {
 public:
  CommandSurface(platform::Process& process, platform::Keychain& keychain) : process_(process), keychain_(keychain) {}

  // Answers the call (now or from a task it starts) and returns true, or returns false for a
  // name that is no command of ours.
  bool dispatch(platform::AppHandle& app, platform::Invocation invocation);

 private:
  void log(const platform::Invocation& call);
  void load_key(const platform::Invocation& call);
  void save_key(const platform::Invocation& call);

  platform::Process& process_;
  platform::Keychain& keychain_;
};

}  // namespace quillo::shell

#pragma once
// Everything the product reaches of the machine, handed down from the entry point.
#include "app.h"
#include "keychain.h"
#include "process.h"
#include "threads.h"

namespace quillo::platform {

struct Platform {
  Process& process;
  Threads& threads;
  Desktop& desktop;
  Keychain& keychain;
};

}  // namespace quillo::platform

#pragma once
// Everything the product reaches of the machine, handed down from the entry point.
#include "app.h"
#include "keychain.h"
#include "clock.h"
#include "keyboard.h"
#include "pasteboard.h"
#include "primary_selection.h"
#include "bundle_host.h"
#include "process.h"
#include "process_runner.h"
#include "threads.h"
#include "workspace.h"

namespace quillo::platform {

struct Platform {
  Process& process;
  Threads& threads;
  Desktop& desktop;
  Keychain& keychain;
  Pasteboard& pasteboard;
  PrimarySelection& primary_selection;
  Keyboard& keyboard;
  Workspace& workspace;
  ProcessRunner& process_runner;
  Clock& clock;
  // Only where the system has application bundles; none on this machine.
  BundleHost* bundles = nullptr;
};

}  // namespace quillo::platform

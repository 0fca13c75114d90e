#pragma once
// Everything the product reaches of the machine, handed down from the entry point.
#include "app.h"
#include "bundle_host.h"
#include "process.h"
#include "threads.h"

namespace quillo::platform {

struct Platform {
  Process& process;
  Threads& threads;
  Desktop& desktop;
  // Only where the system has application bundles; none on this machine.
  BundleHost* bundles = nullptr;
};

}  // namespace quillo::platform

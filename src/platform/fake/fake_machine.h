#pragma once
// Every fake device together, as the entry point would hand them down.
#include "fake_devices.h"
#include "fake_keychain.h"
#include "fake_pasteboard.h"
#include "fake_platform.h"

namespace quillo::platform::fake {

struct FakeMachine {
  FakeProcess process;
  FakeThreads threads;
  FakeDesktop desktop;
  FakeKeychain keychain;
  FakePasteboard pasteboard;
  FakePrimarySelection primary_selection;
  FakeKeyboard keyboard;
  FakeWorkspace workspace;
  FakeProcessRunner process_runner;
  FakeClock clock;

  Platform platform() {
    return {process, threads, desktop, keychain, pasteboard, primary_selection, keyboard, workspace, process_runner, clock};
  }
};

}  // namespace quillo::platform::fake

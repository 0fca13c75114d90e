/*
 * Stands in for the capture functions the shell calls, logging each call in the fake application
 * and answering the permission question from a flag that tests can set. The flag lives in one
 * object for the whole process, so it has to be reset between tests.
 */
#include "fake_hooks.h"

#include "capture_hooks.h"
#include "fake_platform.h"

namespace quillo::shell::testing {

void FakeHooks::reset() {
  trusted = true;
}

FakeHooks& fake_hooks() {
  static FakeHooks hooks;
  return hooks;
}

namespace {

void record(platform::AppHandle& app, const std::string& call) {
  // The cast yields null for an application that is not the fake, and then nothing is logged.
  if (auto* fake = dynamic_cast<platform::fake::FakeApp*>(&app)) fake->fakes.calls.push_back(call);
}

}  // namespace
}  // namespace quillo::shell::testing

namespace quillo::capture {

void read_selection(platform::AppHandle& app) { shell::testing::record(app, "read selection"); }

bool accessibility_trusted(platform::AppHandle& app) {
  shell::testing::record(app, "accessibility trusted");
  return shell::testing::fake_hooks().trusted;
}

}  // namespace quillo::capture

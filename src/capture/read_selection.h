#pragma once
// The read-selection trigger: one capture at a time, on a thread of its own, announced to every
// page and ended with exactly one "speak" or "capture-failed".
#include "capture_selection.h"
#include "platform.h"

namespace quillo::capture {

// Returns at once, from any thread; a request made while a capture runs is dropped silently.
void read_selection(platform::AppHandle& app, platform::Threads& threads, const CaptureDevices& devices);

// `read_selection` with the machine's devices and the product's import endpoint.
void read_selection(platform::AppHandle& app, platform::Platform& platform);

// The capture thread's body: captures, sends the outcome to every page, ends the running capture.
void capture_and_emit(platform::AppHandle& app, const CaptureDevices& devices);

}  // namespace quillo::capture

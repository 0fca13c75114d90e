#pragma once
// One capture: the selection the user made in another application (offered by it, or else copied
// from the front application), or the page open in a known browser, as a text for the pages, or
// the reason there is none.
#include <functional>
#include <string>
#include <string_view>

#include "http_client.h"
#include "items.h"
#include "platform.h"

namespace quillo::capture {

// Imports the page at an address, with the hint for the generic failure.
using PageImport = std::function<ItemOutcome(const std::string& address, std::string_view hint)>;

struct CaptureDevices {
  platform::PrimarySelection& primary_selection;
  platform::Pasteboard& pasteboard;
  platform::Keyboard& keyboard;
  platform::Workspace& workspace;
  platform::ProcessRunner& process_runner;
  platform::Clock& clock;
  PageImport import_page;
};

// The machine's devices with the product's import endpoint.
CaptureDevices capture_devices(platform::Platform& platform, platform::HttpClient& http);

// Blocking; runs on the capture thread.
ItemOutcome capture_selection(const CaptureDevices& devices);

}  // namespace quillo::capture

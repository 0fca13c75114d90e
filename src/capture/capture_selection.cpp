#include "capture_selection.h"

#include <optional>

#include "import_client.h"
#include "known_browsers.h"
#include "pasteboard_copy.h"
#include "text_rules.h"
#include "unicode_text.h"
#include "utf8.h"

namespace quillo::capture {
namespace {

constexpr char kScriptRunner[] = "/usr/bin/osascript";

// With nothing copied, a known browser in front is asked for its page's address, and that page
// is imported instead.
ItemOutcome browser_fallback(const CaptureDevices& devices, const std::optional<std::string>& front) {
  const ItemError empty{ItemErrorCode::Empty, kEmptyMessage};
  if (!front) return empty;
  const std::optional<std::string_view> script = browser_address_script(*front);
  if (!script) return empty;
  Result<std::string> output = devices.process_runner.run(kScriptRunner, {"-e", std::string(*script)});
  if (!output || !text::is_valid_utf8(*output)) return empty;
  const std::string address(text::trim_white_space(*output));
  if (!address.starts_with("https://") && !address.starts_with("http://")) return empty;
  return devices.import_page(address, kCaptureImportHint);
}

// A text with something besides white space, trimmed, as the pages get it.
std::optional<TextItem> selection_item(const std::optional<std::string>& selected) {
  if (!selected) return std::nullopt;
  const std::string_view text = text::trim_white_space(*selected);
  if (text.empty()) return std::nullopt;
  return TextItem{std::string(text), title_from_text(text), std::nullopt};
}

}  // namespace

CaptureDevices capture_devices(platform::Platform& platform, platform::HttpClient& http) {
  return {platform.primary_selection,
          platform.pasteboard,
          platform.keyboard,
          platform.workspace,
          platform.process_runner,
          platform.clock,
          [&http](const std::string& address, std::string_view hint) { return import_page(http, address, hint); }};
}

ItemOutcome capture_selection(const CaptureDevices& devices) {
  if (!devices.keyboard.accessibility_trusted()) return ItemError{ItemErrorCode::Accessibility, kAccessibilityMessage};
  // The application holding the selection offers it without a keystroke: nothing is pressed in
  // the user's window, and the pasteboard stays as the user left it.
  if (std::optional<TextItem> item = selection_item(devices.primary_selection.read_text())) return *item;

  // Read before the copy: the fallback wants the application the user was looking at.
  const std::optional<std::string> front = devices.workspace.frontmost_application_id();
  if (std::optional<TextItem> item =
          selection_item(copy_selection_text(devices.pasteboard, devices.keyboard, devices.clock))) {
    return *item;
  }
  return browser_fallback(devices, front);
}

}  // namespace quillo::capture

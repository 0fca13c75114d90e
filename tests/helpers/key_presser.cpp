// Presses keys on the X display through one connection kept open for its whole life, so a
// benchmark times the key from the moment it is sent to the server, not a key tool's start-up and
// its connection to the display.
//
// Reads commands from standard input, one a line:
//   down KEYS   presses KEYS, e.g. "alt+super+t", in that order
//   up KEYS     releases them, in the reverse order
// and answers each with "sent SENT synced SYNCED": milliseconds since the epoch just before the
// events went to the server, and once the server had handled them. Prints "ready" first.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

double epoch_ms() {
  using namespace std::chrono;
  return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}

// xdotool's short names for the modifiers, so commands read as the tests' other key strings.
KeySym keysym_of(const std::string& name) {
  static const std::map<std::string, std::string> aliases{
      {"alt", "Alt_L"}, {"super", "Super_L"}, {"ctrl", "Control_L"}, {"control", "Control_L"}, {"shift", "Shift_L"}};
  const auto alias = aliases.find(name);
  return XStringToKeysym((alias == aliases.end() ? name : alias->second).c_str());
}

std::vector<KeyCode> keycodes_of(Display* display, const std::string& keys) {
  std::vector<KeyCode> codes;
  std::istringstream parts(keys);
  for (std::string name; std::getline(parts, name, '+');) {
    const KeySym sym = keysym_of(name);
    const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
    if (code == 0) return {};
    codes.push_back(code);
  }
  return codes;
}

}  // namespace

int main() {
  Display* display = XOpenDisplay(nullptr);
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  if (!display || !XTestQueryExtension(display, &event_base, &error_base, &major, &minor)) {
    std::fprintf(stderr, "no X display with the XTest extension\n");
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  for (std::string line; std::getline(std::cin, line);) {
    std::istringstream words(line);
    std::string action, keys;
    words >> action >> keys;
    std::vector<KeyCode> codes = keycodes_of(display, keys);
    if ((action != "down" && action != "up") || codes.empty()) {
      std::printf("error %s\n", line.c_str());
      std::fflush(stdout);
      continue;
    }
    const bool press = action == "down";
    if (!press) codes.assign(codes.rbegin(), codes.rend());
    const double sent = epoch_ms();
    for (KeyCode code : codes) XTestFakeKeyEvent(display, code, press ? True : False, CurrentTime);
    XSync(display, False);
    const double synced = epoch_ms();
    std::printf("sent %.3f synced %.3f\n", sent, synced);
    std::fflush(stdout);
  }
  XCloseDisplay(display);
  return 0;
}

/*
 * A test builds the services, hands them to the code under test through their base interfaces,
 * then reads the public fields to see what happened. The same fields steer the answers: a set
 * refuse value makes the matching request fail, and screens, pointer position or canned responses
 * can be changed between calls. Panels, menus and activation hold a reference to one log, which
 * must outlive them. The dialogs and the HTTP client stand apart from that log and guard their own
 * records with a mutex.
 */
#pragma once
// In-memory desktop services: panels, screens, pointer, menus, activation policy and data
// directory. Each records what it was asked in one shared call log, in order, as short texts
// such as "pill level 25", so that tests can check the order of a whole sequence.
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app.h"
#include "dialogs.h"
#include "fake_web_services.h"
#include "http_client.h"
#include "installation.h"

namespace quillo::platform::fake {

using CallLog = std::vector<std::string>;

// Reports back the state it was given and draws nothing. Tests may write the public fields
// directly, which bypasses the log; calls through the Panel interface are what leave an entry.
class FakePanel : public Panel {
 public:
  FakePanel(std::string label, PanelClassSpec panel_class, Rect frame, CallLog& calls)
      : label_(std::move(label)), class_(std::move(panel_class)), frame_(frame), calls_(calls) {}

  const PanelClassSpec& panel_class() const override { return class_; }
  Rect frame() const override { return frame_; }
  void set_frame(const Rect& frame, bool display) override;
  void set_frame_animated(const Rect& frame) override;
  void set_frame_origin(const Point& origin) override;
  void order_front_regardless() override;
  void order_out() override;
  void set_floating_panel(bool floating) override;
  void set_level(int level) override;
  void set_has_shadow(bool shadow) override;
  void set_opaque(bool opaque) override;
  void set_collection_behavior(std::uint64_t behavior) override;
  Result<void> set_style_mask(std::uint64_t mask) override;

  const std::string& label() const { return label_; }
  bool visible = false;
  bool floating = false;
  bool has_shadow = true;
  bool opaque = true;
  int level = 0;
  std::uint64_t collection_behavior = 0;
  std::uint64_t style_mask = 0;
  // Set by set_frame_animated and cleared by set_frame; moving just the origin does not change it.
  bool last_frame_animated = false;
  std::optional<std::string> refuse_style_mask;  // reported as if the system raised an exception

 private:
  // The label comes first so that entries of several panels can be told apart in the one log.
  void log(const std::string& what) { calls_.push_back(label_ + " " + what); }
  std::string label_;
  PanelClassSpec class_;
  Rect frame_;
  CallLog& calls_;
};

class FakePanelFacility : public PanelFacility {
 public:
  explicit FakePanelFacility(CallLog& calls) : calls_(calls) {}
  Result<PanelClass> declare_panel_class(const PanelClassSpec& spec) override;
  Result<std::shared_ptr<Panel>> convert_window(Window& window, const PanelClass& panel_class) override;

  FakePanel* panel(const std::string& label);
  std::vector<std::string> declared;              // class names, in order
  std::optional<std::string> refuse_declare;      // the runtime's refusal
  std::optional<std::string> refuse_convert;      // the window has no native handle
  std::optional<std::string> refuse_style_mask;   // given to every panel made from now on

 private:
  CallLog& calls_;
  // Shares ownership with the callers, so a panel stays readable after the code under test has
  // dropped it. Converting a window with the same label again replaces the entry, and a raw
  // pointer from panel() may then dangle.
  std::map<std::string, std::shared_ptr<FakePanel>> panels_;
};

class FakeScreens : public Screens {
 public:
  std::vector<ScreenInfo> screens() override { return list; }
  std::optional<ScreenInfo> main_screen() override;
  // The second rectangle is 25 points shorter from the same origin. As y runs upwards, the strip
  // it leaves out, from 875 to 900, lies at the top.
  std::vector<ScreenInfo> list{{{0, 0, 1440, 900}, {0, 0, 1440, 875}}};
  // An index into list, checked on each call to main_screen, so list may shrink without adjusting
  // it. Empty means there is no main screen.
  std::optional<std::size_t> main_index = 0;
};

class FakePointer : public Pointer {
 public:
  Point location() override { return at; }
  std::uint32_t pressed_buttons() override { return buttons; }
  Point at;
  std::uint32_t buttons = 0;
};

// Changes go to the item's own list, not the shared log. An entry is added even when the value
// stays the same: disabling twice records "disabled" twice.
class FakeMenuItem : public MenuItem {
 public:
  FakeMenuItem() : FakeMenuItem(MenuItemSpec{"update", "", true, {}}) {}
  explicit FakeMenuItem(MenuItemSpec spec) : spec_(std::move(spec)) {}
  const std::string& id() const override { return spec_.id; }
  std::string text() const override { return spec_.text; }
  bool enabled() const override { return spec_.enabled; }
  void set_text(const std::string& text) override {
    spec_.text = text;
    changes.push_back("text: " + text);
  }
  void set_enabled(bool enabled) override {
    spec_.enabled = enabled;
    changes.push_back(enabled ? "enabled" : "disabled");
  }
  const MenuItemSpec& spec() const { return spec_; }
  std::vector<std::string> changes;  // in order, e.g. "text: Check for Updates…", "disabled"

 private:
  MenuItemSpec spec_;
};

class FakeMenus : public Menus {
 public:
  explicit FakeMenus(CallLog& calls) : calls_(calls) {}
  Result<std::shared_ptr<MenuItem>> make_item(const MenuItemSpec& spec) override;
  Result<void> install_app_menu(Window& host, const std::vector<MenuEntry>& bar) override;
  Result<void> create_status_item(const StatusItemSpec& spec, MenuEventHandler handler) override;

  // Chooses an item as the user would, in whichever menu shows it.
  void choose(const std::string& item_id);

  // The caller's pointer and this one share the item, so text or enabled changes made by the code
  // under test are visible here.
  std::vector<std::shared_ptr<FakeMenuItem>> items;  // every item made, in order
  std::optional<StatusItemSpec> status_item;
  std::vector<MenuEntry> app_menu;
  std::string app_menu_host;
  std::optional<std::string> refuse;  // the next request of any kind fails with this

 private:
  CallLog& calls_;
  // Empty until create_status_item succeeds; a later success replaces it, while a refused request
  // keeps the earlier handler.
  MenuEventHandler handler_;
};

class FakeActivation : public Activation {
 public:
  explicit FakeActivation(CallLog& calls) : calls_(calls) {}
  Result<void> set_activation_policy(ActivationPolicy policy) override;
  ActivationPolicy activation_policy() const override { return policy; }
  ActivationPolicy policy = ActivationPolicy::Regular;
  std::optional<std::string> refuse;

 private:
  CallLog& calls_;
};

class FakeDataDirectory : public DataDirectory {
 public:
  Result<std::string> app_data_dir() override;
  std::optional<std::string> path;  // none: the home directory is unknown
};

struct FakeServices {
  // Must stay the first member: the services below bind a reference to it as they are constructed,
  // and members are destroyed in reverse order, so the log also goes last.
  CallLog calls;
  FakePanelFacility panels{calls};
  FakeScreens screens;
  FakePointer pointer;
  FakeMenus menus{calls};
  FakeActivation activation{calls};
  FakeDataDirectory data_directory;
  FakeDownloadFolder downloads;
  FakeSystemBrowser browser;
};

class FakeDialogs : public Dialogs {
 public:
  void present(MessageDialog dialog) override {
    std::lock_guard lock(mutex_);
    presented.push_back(std::move(dialog));
  }
  // Filled under the mutex but read without it, so look at it once no other thread can still
  // present a dialog.
  std::vector<MessageDialog> presented;

 private:
  std::mutex mutex_;
};

// Answers from a table keyed by the exact URL text, which GET, download and POST share. The limits
// are ignored, and a URL without an entry acts like an unreachable host. Fill the table before
// other threads start making requests.
class FakeHttpClient : public HttpClient {
 public:
  Result<HttpResponse> get(const std::string& url, const HttpLimits&) override {
    std::lock_guard lock(mutex_);
    // Recorded before the lookup, so failed requests are listed too.
    requested.push_back(url);
    auto it = responses.find(url);
    if (it == responses.end()) return Error{"Couldn't connect to server"};
    return it->second;
  }
  Result<long> download(const std::string& url, const HttpLimits& limits, const std::string& path) override {
    // Called without holding the mutex: get takes it itself, and std::mutex cannot be locked twice
    // by one thread. A failed get returns before the file is created.
    Result<HttpResponse> response = get(url, limits);
    if (!response) return Error{response.error()};
    // The body is written whatever the status: a canned 404 leaves its body in the file and
    // returns 404 for the caller to judge.
    std::ofstream(path, std::ios::binary) << response->body;
    return response->status;
  }
  PostResult post(const std::string& url, const std::string&, const std::string& body, const PostLimits&) override {
    std::lock_guard lock(mutex_);
    requested.push_back(url);
    // Holds POST bodies only, so its positions can differ from those in requested: after one GET
    // and one POST, the body is posted[0] and its URL requested[1].
    posted.push_back(body);
    auto it = responses.find(url);
    if (it == responses.end()) return PostFailure::Unreachable;
    return it->second;
  }
  std::map<std::string, HttpResponse> responses;
  std::vector<std::string> requested;
  std::vector<std::string> posted;

 private:
  std::mutex mutex_;
};

class FakeInstallation : public Installation {
 public:
  Result<void> replace_with_archive(const std::string& archive_path) override {
    if (refuse) return Error{*refuse};
    std::ifstream in(archive_path, std::ios::binary);
    // Keeps the raw archive bytes without unpacking them, so a test can compare them even after
    // the file is deleted. The stream buffer iterators matter: formatted reading would skip
    // whitespace bytes.
    installed.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return {};
  }
  std::vector<std::string> installed;
  std::optional<std::string> refuse;
};

}  // namespace quillo::platform::fake

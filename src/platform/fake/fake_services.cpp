/*
 * Each setter stores the new state and appends a text to the shared log, so a test can check both
 * the result and the order of calls. A refused request returns the error the test planted and
 * leaves the stored state as it was. Panels are made here from a window and kept under its label,
 * where a test can find the same object the caller holds.
 */
#include "fake_services.h"

#include <sstream>

#include "fake_platform.h"

namespace quillo::platform::fake {
namespace {

// Rect{10, 20.5, 300, 40} gives "10,20.5 300x40": the stream prints whole doubles without a
// decimal point, which keeps the log texts short.
std::string describe(const Rect& frame) {
  std::ostringstream out;
  out << frame.x << "," << frame.y << " " << frame.width << "x" << frame.height;
  return out.str();
}

}  // namespace

void FakePanel::set_frame(const Rect& frame, bool display) {
  frame_ = frame;
  last_frame_animated = false;
  log("frame " + describe(frame) + (display ? " display" : ""));
}

void FakePanel::set_frame_animated(const Rect& frame) {
  frame_ = frame;
  last_frame_animated = true;
  log("frame " + describe(frame) + " animated");
}

void FakePanel::set_frame_origin(const Point& origin) {
  frame_.x = origin.x;
  frame_.y = origin.y;
  // Logs the whole frame, with the size kept from before. last_frame_animated is left alone, so it
  // still tells about the last full frame change.
  log("origin " + describe(frame_));
}

void FakePanel::order_front_regardless() {
  visible = true;
  log("show");
}

void FakePanel::order_out() {
  visible = false;
  log("hide");
}

void FakePanel::set_floating_panel(bool value) {
  floating = value;
  log(std::string("floating ") + (value ? "1" : "0"));
}

void FakePanel::set_level(int value) {
  level = value;
  log("level " + std::to_string(value));
}

void FakePanel::set_has_shadow(bool value) {
  has_shadow = value;
  log(std::string("shadow ") + (value ? "1" : "0"));
}

void FakePanel::set_opaque(bool value) {
  opaque = value;
  log(std::string("opaque ") + (value ? "1" : "0"));
}

void FakePanel::set_collection_behavior(std::uint64_t behavior) {
  collection_behavior = behavior;
  log("collection " + std::to_string(behavior));
}

Result<void> FakePanel::set_style_mask(std::uint64_t mask) {
  // Logged before the refusal is looked at: a refused mask shows in the log while style_mask keeps
  // the last accepted value.
  log("style " + std::to_string(mask));
  if (refuse_style_mask) return Error{*refuse_style_mask};
  style_mask = mask;
  return {};
}

Result<PanelClass> FakePanelFacility::declare_panel_class(const PanelClassSpec& spec) {
  if (refuse_declare) return Error{*refuse_declare};
  for (const std::string& name : declared) {
    // As the runtime refuses a second class of a registered name.
    if (name == spec.name) return Error{"a class named " + spec.name + " is already registered"};
  }
  declared.push_back(spec.name);
  calls_.push_back("declare " + spec.name);
  return PanelClass{spec};
}

Result<std::shared_ptr<Panel>> FakePanelFacility::convert_window(Window& window, const PanelClass& panel_class) {
  if (refuse_convert) return Error{*refuse_convert};
  Rect frame;
  // Any other kind of window leaves the frame all zero, since its size cannot be read here.
  if (auto* fake = dynamic_cast<FakeWindow*>(&window)) frame = {0, 0, fake->spec().size.width, fake->spec().size.height};
  auto panel = std::make_shared<FakePanel>(window.label(), panel_class.spec, frame, calls_);
  panel->refuse_style_mask = refuse_style_mask;
  panels_[window.label()] = panel;
  calls_.push_back(window.label() + " convert " + panel_class.spec.name);
  return std::shared_ptr<Panel>(panel);
}

FakePanel* FakePanelFacility::panel(const std::string& label) {
  auto it = panels_.find(label);
  return it == panels_.end() ? nullptr : it->second.get();
}

std::optional<ScreenInfo> FakeScreens::main_screen() {
  // An index past the end counts as no main screen: with one screen in the list, 0 finds it and 1
  // gives none.
  if (!main_index || *main_index >= list.size()) return std::nullopt;
  return list[*main_index];
}

Result<std::shared_ptr<MenuItem>> FakeMenus::make_item(const MenuItemSpec& spec) {
  // The refusal is not used up, so later requests fail too until the test resets it.
  if (refuse) return Error{*refuse};
  items.push_back(std::make_shared<FakeMenuItem>(spec));
  calls_.push_back("item " + spec.id);
  return std::shared_ptr<MenuItem>(items.back());
}

Result<void> FakeMenus::install_app_menu(Window& host, const std::vector<MenuEntry>& bar) {
  if (refuse) return Error{*refuse};
  app_menu = bar;
  app_menu_host = host.label();
  calls_.push_back("app menu on " + host.label());
  return {};
}

Result<void> FakeMenus::create_status_item(const StatusItemSpec& spec, MenuEventHandler handler) {
  if (refuse) return Error{*refuse};
  status_item = spec;
  handler_ = std::move(handler);
  calls_.push_back("status item " + spec.id);
  return {};
}

// Does nothing before a status item exists. After that the handler given last gets the id as it
// stands, without a lookup in items.
void FakeMenus::choose(const std::string& item_id) {
  if (handler_) handler_(item_id);
}

Result<void> FakeActivation::set_activation_policy(ActivationPolicy value) {
  calls_.push_back(value == ActivationPolicy::Regular ? "policy regular" : "policy accessory");
  if (refuse) return Error{*refuse};
  policy = value;
  return {};
}

Result<std::string> FakeDataDirectory::app_data_dir() {
  if (!path) return Error{"the home directory is unknown"};
  return *path;
}

}  // namespace quillo::platform::fake

#include "commands.h"

#include <exception>
#include <memory>

#include "address_policy.h"
#include "command_args.h"
#include "display_text.h"
#include "import_client.h"
#include "items.h"
#include "pill_drag.h"
#include "pill_placement.h"
#include "provider_keys.h"
#include "read_selection.h"
#include "unicode_text.h"
#include "update_hooks.h"

namespace quillo::shell {
namespace {

// The dialog lays its text out on the main thread: megabytes from a page would freeze the
// application for minutes. These bounds are far above any question or button label a page asks.
constexpr std::size_t kAskMessageChars = 2000;
constexpr std::size_t kAskButtonChars = 80;
// A provider name is a word; an error quoting a page's megabytes would travel back whole.
constexpr std::size_t kQuotedNameChars = 80;
// A page's log line: a few words and numbers. Standard error takes it as one line of text.
constexpr std::size_t kLogLineChars = 2000;

std::string unknown_provider(const std::string& provider) {
  return "Unknown provider: " + text::shortened(provider, kQuotedNameChars);
}

// Settles an `ask` call with false when its dialog goes away without an answer.
class AskAnswer {
 public:
  explicit AskAnswer(platform::Responder responder) : responder_(std::move(responder)) {}
  ~AskAnswer() { responder_.resolve(false); }
  void answer(bool ok) { responder_.resolve(ok); }

 private:
  platform::Responder responder_;
};

}  // namespace

CommandSurface::ImportPage CommandSurface::default_import_page() {
  return [](platform::AppHandle& app, const std::string& url) {
    return capture::import_page(app.http(), url, capture::kCommandImportHint);
  };
}

bool CommandSurface::dispatch(platform::AppHandle& app, platform::Invocation call) {
  const std::string& name = call.command;
  // Names are matched byte for byte: "Log" or "log " are not commands.
  if (name == "ask") {
    ask(app, call);
  } else if (name == "log") {
    log(call);
  } else if (name == "load_key") {
    load_key(call);
  } else if (name == "save_key") {
    save_key(call);
  } else if (name == "set_busy") {
    set_busy(call);
  } else if (name == "drag_pill") {
    panels::start_pill_drag(app);
    call.responder.resolve(nullptr);
  } else if (name == "resize_pill") {
    resize_pill(app, call);
  } else if (name == "import_url") {
    import_url(app, call);
  } else if (name == "update_ready") {
    const auto version = updater::ready_update_version();
    call.responder.resolve(version ? platform::Json(*version) : platform::Json(nullptr));
  } else if (name == "restart_to_update") {
    restart_to_update(app, call);
  } else if (name == "read_selection_command") {
    capture::read_selection(app, platform_);
    call.responder.resolve(nullptr);
  } else if (name == "open_accessibility_settings") {
    open_accessibility_settings(call);
  } else {
    return false;
  }
  return true;
}

void CommandSurface::ask(platform::AppHandle& app, const platform::Invocation& call) {
  // The place is taken here, in the order of the calls; the task may run after a later call's.
  app.tasks().start_task([&app, call, place = questions_->take_place()] {
    const CommandArgs args(call.command, call.args_json);
    Result<std::string> message = args.string("message");
    Result<std::string> ok = message ? args.string("ok") : Result<std::string>(Error{message.error()});
    if (!ok) {
      place->pass();
      return call.responder.reject(ok.error());
    }
    auto answer = std::make_shared<AskAnswer>(call.responder);
    platform::MessageDialog dialog;
    dialog.style = platform::DialogStyle::Warning;
    dialog.parent_label = call.window_label;
    dialog.title = text::shortened(*message, kAskMessageChars);
    dialog.buttons = {text::shortened(*ok, kAskButtonChars), "Cancel"};
    dialog.on_answer = [answer](std::optional<std::size_t> button) { answer->answer(button == 0u); };
    place->ask(app.dialogs(), std::move(dialog));
  });
}

void CommandSurface::log(const platform::Invocation& call) {
  const CommandArgs args(call.command, call.args_json);
  Result<std::string> message = args.string("message");
  if (!message) return call.responder.reject(message.error());
  platform_.process.print_to_stderr("[pill] " + text::escaped_log_line(*message, kLogLineChars));
  call.responder.resolve(nullptr);
}

void CommandSurface::load_key(const platform::Invocation& call) {
  const CommandArgs args(call.command, call.args_json);
  Result<std::string> provider = args.string("provider");
  if (!provider) return call.responder.reject(provider.error());
  if (!is_known_provider(*provider)) return call.responder.reject(unknown_provider(*provider));
  Result<std::string> key = read_provider_key(platform_.keychain, *provider);
  if (!key) return call.responder.reject(key.error());
  call.responder.resolve(*key);
}

void CommandSurface::save_key(const platform::Invocation& call) {
  const CommandArgs args(call.command, call.args_json);
  Result<std::string> provider = args.string("provider");
  if (!provider) return call.responder.reject(provider.error());
  Result<std::string> key = args.string("key");
  if (!key) return call.responder.reject(key.error());
  if (!is_known_provider(*provider)) return call.responder.reject(unknown_provider(*provider));
  Result<void> written = write_provider_key(platform_.keychain, *provider, *key);
  if (!written) return call.responder.reject(written.error());
  call.responder.resolve(nullptr);
}

void CommandSurface::set_busy(const platform::Invocation& call) {
  const CommandArgs args(call.command, call.args_json);
  Result<bool> busy = args.boolean("busy");
  if (!busy) return call.responder.reject(busy.error());
  updater::busy_windows().set_busy(call.window_label, *busy);
  call.responder.resolve(nullptr);
}

void CommandSurface::resize_pill(platform::AppHandle& app, const platform::Invocation& call) {
  const CommandArgs args(call.command, call.args_json);
  Result<double> width = args.positive_number("width");
  if (!width) return call.responder.reject(width.error());
  Result<double> height = args.positive_number("height");
  if (!height) return call.responder.reject(height.error());
  app.post_to_main_thread([&app, width = *width, height = *height] { panels::resize_pill_on_main(app, width, height); });
  call.responder.resolve(nullptr);
}

void CommandSurface::import_url(platform::AppHandle& app, const platform::Invocation& call) {
  app.tasks().start_task([&app, call, import_page = import_page_] {
    const CommandArgs args(call.command, call.args_json);
    Result<std::string> url = args.string("url");
    if (!url) return call.responder.reject(url.error());
    // A file path, a script or the application's own address would otherwise reach the service.
    if (!is_web_address(*url)) {
      return call.responder.reject(capture::error_to_json(
          {capture::ItemErrorCode::Import, "Paste a web address that starts with http:// or https://."}));
    }
    std::optional<capture::ItemOutcome> outcome;
    try {
      outcome = import_page(app, *url);
    } catch (const std::exception&) {
      // Left empty: the job itself failed and gave no outcome.
    }
    if (!outcome) {
      return call.responder.reject(
          capture::error_to_json({capture::ItemErrorCode::Import, "Import failed. Paste the text instead."}));
    }
    if (const auto* item = std::get_if<capture::TextItem>(&*outcome)) {
      return call.responder.resolve(platform::Json::parse(capture::item_to_json(*item)));
    }
    call.responder.reject(capture::error_to_json(std::get<capture::ItemError>(*outcome)));
  });
}

void CommandSurface::restart_to_update(platform::AppHandle& app, const platform::Invocation& call) {
  if (updater::restart_to_update(app)) {
    // The application is restarting into the update; the page goes with it.
    call.responder.abandon();
    return;
  }
  call.responder.resolve(nullptr);
}

void CommandSurface::open_accessibility_settings(const platform::Invocation& call) {
  platform_.workspace.open_accessibility_settings();
  call.responder.resolve(nullptr);
}

}  // namespace quillo::shell

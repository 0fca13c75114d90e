#include "commands.h"

#include "command_args.h"
#include "provider_keys.h"

namespace quillo::shell {

bool CommandSurface::dispatch(platform::AppHandle&, platform::Invocation call) {
  const std::string& name = call.command;
  // Names are matched byte for byte: "Log" or "log " are not commands.
  if (name == "log") {
    log(call);
  } else if (name == "load_key") {
    load_key(call);
  } else if (name == "save_key") {
    save_key(call);
  } else {
    return false;
  }
  return true;
}

void CommandSurface::log(const platform::Invocation& call) {
  const CommandArgs args(call.command, call.args_json);
  Result<std::string> message = args.string("message");
  if (!message) return call.responder.reject(message.error());
  process_.print_to_stderr("[pill] " + *message);
  call.responder.resolve(nullptr);
}

void CommandSurface::load_key(const platform::Invocation& call) {
  const CommandArgs args(call.command, call.args_json);
  Result<std::string> provider = args.string("provider");
  if (!provider) return call.responder.reject(provider.error());
  if (!is_known_provider(*provider)) return call.responder.reject("Unknown provider: " + *provider);
  Result<std::string> key = read_provider_key(keychain_, *provider);
  if (!key) return call.responder.reject(key.error());
  call.responder.resolve(*key);
}

void CommandSurface::save_key(const platform::Invocation& call) {
  const CommandArgs args(call.command, call.args_json);
  Result<std::string> provider = args.string("provider");
  if (!provider) return call.responder.reject(provider.error());
  Result<std::string> key = args.string("key");
  if (!key) return call.responder.reject(key.error());
  if (!is_known_provider(*provider)) return call.responder.reject("Unknown provider: " + *provider);
  Result<void> written = write_provider_key(keychain_, *provider, *key);
  if (!written) return call.responder.reject(written.error());
  call.responder.resolve(nullptr);
}

}  // namespace quillo::shell

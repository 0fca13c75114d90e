#include "command_args.h"

namespace quillo::shell {

CommandArgs::CommandArgs(std::string command, const std::string& args_json)
    : command_(std::move(command)), args_(nlohmann::json::parse(args_json, nullptr, false)) {}

const nlohmann::json* CommandArgs::find(const std::string& name) const {
  if (!args_.is_object()) return nullptr;
  auto it = args_.find(name);
  return it == args_.end() ? nullptr : &*it;
}

Error CommandArgs::missing(const std::string& name) const {
  return Error{"invalid args `" + name + "` for command `" + command_ + "`: command " + command_ +
               " missing required key " + name};
}

// The JSON reader's own wording for a type mismatch.
Error CommandArgs::mistyped(const std::string& name, const char* expected, const nlohmann::json& value) const {
  return Error{"invalid args `" + name + "` for command `" + command_ + "`: [json.exception.type_error.302] type must be " +
               expected + ", but is " + value.type_name()};
}

Result<std::string> CommandArgs::string(const std::string& name) const {
  const nlohmann::json* value = find(name);
  if (value == nullptr) return missing(name);
  if (!value->is_string()) return mistyped(name, "string", *value);
  return value->get<std::string>();
}

Result<double> CommandArgs::number(const std::string& name) const {
  const nlohmann::json* value = find(name);
  if (value == nullptr) return missing(name);
  if (!value->is_number()) return mistyped(name, "number", *value);
  return value->get<double>();
}

Result<bool> CommandArgs::boolean(const std::string& name) const {
  const nlohmann::json* value = find(name);
  if (value == nullptr) return missing(name);
  if (!value->is_boolean()) return mistyped(name, "boolean", *value);
  return value->get<bool>();
}

}  // namespace quillo::shell

#include "command_args.h"

#include <cmath>

#include "unicode_text.h"
#include "utf8.h"

namespace quillo::shell {
namespace {

// The reader's error quotes the bytes it last read: they may stop inside a character (a lone
// surrogate escape followed by raw text) and may be a whole huge string. The answer carries a
// readable, bounded form; the bytes themselves would make the answer unwritable.
constexpr std::size_t kReasonChars = 300;

}  // namespace

CommandArgs::CommandArgs(std::string command, const std::string& args_json) : command_(std::move(command)) {
  try {
    args_ = nlohmann::json::parse(args_json);
  } catch (const nlohmann::json::exception& error) {
    unreadable_ = text::shortened(text::well_formed_utf8(error.what()), kReasonChars);
  }
}

const nlohmann::json* CommandArgs::find(const std::string& name) const {
  if (!args_.is_object()) return nullptr;
  auto it = args_.find(name);
  return it == args_.end() ? nullptr : &*it;
}

Error CommandArgs::invalid(const std::string& name, const std::string& reason) const {
  return Error{"invalid args `" + name + "` for command `" + command_ + "`: " + reason};
}

// With arguments the reader refused, every key is as good as missing, and the reader's error
// tells why.
Error CommandArgs::missing(const std::string& name) const {
  if (!unreadable_.empty()) return invalid(name, unreadable_);
  return invalid(name, "command " + command_ + " missing required key " + name);
}

// The JSON reader's own wording for a type mismatch.
Error CommandArgs::mistyped(const std::string& name, const char* expected, const nlohmann::json& value) const {
  return invalid(name, std::string("[json.exception.type_error.302] type must be ") + expected + ", but is " +
                           value.type_name());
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

Result<double> CommandArgs::positive_number(const std::string& name) const {
  Result<double> value = number(name);
  if (value && !(std::isfinite(*value) && *value > 0)) {
    return invalid(name, name + " must be a finite number above 0");
  }
  return value;
}

Result<bool> CommandArgs::boolean(const std::string& name) const {
  const nlohmann::json* value = find(name);
  if (value == nullptr) return missing(name);
  if (!value->is_boolean()) return mistyped(name, "boolean", *value);
  return value->get<bool>();
}

}  // namespace quillo::shell

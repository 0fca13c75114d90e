#pragma once
// Reads the named arguments of one page command, one at a time, with the error text the pages
// expect: "invalid args `NAME` for command `COMMAND`: REASON".
#include <string>

#include <nlohmann/json.hpp>

#include "result.h"

namespace quillo::shell {

class CommandArgs {
 public:
  // Anything but a JSON object reads as an object without keys.
  CommandArgs(std::string command, const std::string& args_json);

  Result<std::string> string(const std::string& name) const;
  Result<double> number(const std::string& name) const;
  Result<bool> boolean(const std::string& name) const;

 private:
  const nlohmann::json* find(const std::string& name) const;
  Error missing(const std::string& name) const;
  Error mistyped(const std::string& name, const char* expected, const nlohmann::json& value) const;

  std::string command_;
  nlohmann::json args_;
};

}  // namespace quillo::shell

#pragma once
// Reads the named arguments of one page command, one at a time, with the error text the pages
// expect: "invalid args `NAME` for command `COMMAND`: REASON".
#include <string>

#include <nlohmann/json.hpp>

#include "result.h"

namespace quillo::shell {

class CommandArgs {
 public:
  // JSON that is not an object reads as an object without keys; text the JSON reader refuses
  // (such as a lone surrogate escape) fails every argument with the reader's own error.
  CommandArgs(std::string command, const std::string& args_json);

  Result<std::string> string(const std::string& name) const;
  Result<double> number(const std::string& name) const;
  // A size or the like: zero, negative and too large to be finite are refused.
  Result<double> positive_number(const std::string& name) const;
  Result<bool> boolean(const std::string& name) const;

 private:
  const nlohmann::json* find(const std::string& name) const;
  Error invalid(const std::string& name, const std::string& reason) const;
  Error missing(const std::string& name) const;
  Error mistyped(const std::string& name, const char* expected, const nlohmann::json& value) const;

  std::string command_;
  nlohmann::json args_;
  std::string unreadable_;  // the reader's error, when the text was not JSON
};

}  // namespace quillo::shell

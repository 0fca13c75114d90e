#pragma once
// The import service's answer and what it means for the user.
#include <optional>
#include <string>
#include <string_view>

#include "http_client.h"
#include "items.h"

namespace quillo::capture {

// Null and absent are the same: none.
struct Imported {
  std::optional<std::string> text;
  std::optional<std::string> title;
  std::optional<std::string> error;
};

// Reads a response body as one JSON object. None when the body is not JSON, not an object, has
// anything but white space after it, gives "text", "title" or "error" twice, or gives one of them
// a value other than a string or null. Other keys are skipped whatever they hold.
std::optional<Imported> read_imported(std::string_view body);

// "Couldn't read this page. " followed by the hint.
ItemError import_failure(std::string_view hint);

// What the user reads when the exchange with the service gave no answer: the connection named
// when it was the cause, the size when the answer was too large to be an article, the redirects
// when there were too many, else the generic failure.
ItemError import_transport_failure(platform::PostFailure failure, std::string_view hint);

// A usable text wins; else the service's own error, on one line of at most 300 characters without
// control characters; else the generic failure.
ItemOutcome decide_import(Imported imported, const std::string& address, std::string_view hint);

}  // namespace quillo::capture

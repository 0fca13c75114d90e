#include "imported.h"

#include <cstdint>

#include "display_text.h"
#include "text_rules.h"
#include "unicode_text.h"

namespace quillo::capture {
namespace {

// The service's own words are shown in a line of the composer or the pill: a few sentences at
// most. Megabytes of them would freeze the page; line breaks and bidirectional overrides would let
// the service dress its words as something else.
constexpr std::size_t kServiceMessageChars = 300;

using Json = nlohmann::json;

// Streams the body and keeps only the three top-level keys it cares about, so that repeated keys
// are seen (a parsed document would keep just one of them) and nothing else is built.
class ImportedReader : public nlohmann::json_sax<Json> {
 public:
  Imported imported;

  bool null() override { return take_scalar(std::nullopt, true); }
  bool boolean(bool) override { return take_scalar(std::nullopt, false); }
  bool number_integer(number_integer_t) override { return take_scalar(std::nullopt, false); }
  bool number_unsigned(number_unsigned_t) override { return take_scalar(std::nullopt, false); }
  bool number_float(number_float_t, const string_t&) override { return take_scalar(std::nullopt, false); }
  bool string(string_t& value) override { return take_scalar(std::move(value), true); }
  bool binary(binary_t&) override { return false; }

  bool start_object(std::size_t) override {
    if (depth_ == 0) {
      depth_ = 1;
      return true;
    }
    return enter_container();
  }
  bool start_array(std::size_t) override { return depth_ > 0 && enter_container(); }
  bool end_object() override { return leave_container(); }
  bool end_array() override { return leave_container(); }

  bool key(string_t& name) override {
    if (depth_ != 1) return true;
    slot_ = slot_for(name);
    if (slot_ == nullptr) return true;
    if (seen_[slot_index()]) return false;
    seen_[slot_index()] = true;
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  // A scalar at the top level is not an object; inside the object it is a value of the key just read.
  bool take_scalar(std::optional<std::string> value, bool allowed_for_ours) {
    if (depth_ == 0) return false;
    if (depth_ == 1 && slot_ != nullptr) {
      if (!allowed_for_ours) return false;
      *slot_ = std::move(value);
      slot_ = nullptr;
    }
    return true;
  }
  bool enter_container() {
    if (depth_ == 0) return false;
    if (depth_ == 1 && slot_ != nullptr) return false;
    ++depth_;
    return true;
  }
  bool leave_container() {
    --depth_;
    return true;
  }
  std::optional<std::string>* slot_for(const std::string& name) {
    if (name == "text") return &imported.text;
    if (name == "title") return &imported.title;
    if (name == "error") return &imported.error;
    return nullptr;
  }
  std::size_t slot_index() const {
    if (slot_ == &imported.text) return 0;
    return slot_ == &imported.title ? 1 : 2;
  }

  std::uint64_t depth_ = 0;
  std::optional<std::string>* slot_ = nullptr;
  bool seen_[3] = {false, false, false};
};

}  // namespace

std::optional<Imported> read_imported(std::string_view body) {
  ImportedReader reader;
  // Strict: white space is all that may follow the object.
  if (!Json::sax_parse(body, &reader, Json::input_format_t::json, true)) return std::nullopt;
  return std::move(reader.imported);
}

ItemError import_failure(std::string_view hint) {
  return {ItemErrorCode::Import, "Couldn't read this page. " + std::string(hint)};
}

ItemError import_transport_failure(platform::PostFailure failure, std::string_view hint) {
  switch (failure) {
    case platform::PostFailure::Unreachable:
      return {ItemErrorCode::Import, "Reconnect to import an article."};
    case platform::PostFailure::TooLarge:
      return {ItemErrorCode::Import, "This article is longer than 250,000 characters. " + std::string(hint)};
    case platform::PostFailure::TooManyRedirects:
      return {ItemErrorCode::Import,
              "Couldn't read this page. The import service redirected too many times. " + std::string(hint)};
    case platform::PostFailure::Other:
      break;
  }
  return import_failure(hint);
}

ItemOutcome decide_import(Imported imported, const std::string& address, std::string_view hint) {
  if (imported.text && !text::trim_white_space(*imported.text).empty()) {
    std::string title = imported.title ? std::move(*imported.title) : title_from_text(*imported.text);
    return TextItem{std::move(*imported.text), std::move(title), address};
  }
  if (imported.error)
    return ItemError{ItemErrorCode::Import, text::one_line_message(*imported.error, kServiceMessageChars)};
  return import_failure(hint);
}

}  // namespace quillo::capture

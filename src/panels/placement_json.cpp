/*
 * Reads and writes the saved placement as JSON. The reader is a small state machine: a stack holds
 * one frame per open object or array, and each value first asks next_role what it stands for in
 * the innermost one. A handler that returns false ends the parse, so a value in the wrong place
 * rejects the whole text. The writer builds its text by hand and emits only the object form.
 */
#include "placement_json.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

#include <nlohmann/json.hpp>

namespace quillo::panels {
namespace {

using Json = nlohmann::json;

// Reads the placement while the text streams by, so that repeated keys and extra entries are
// seen (a parsed document would have merged or hidden them).
class PlacementReader : public nlohmann::json_sax<Json> {
 public:
  std::optional<Placement> result() const {
    if (!zone_ || coordinates_.size() != 2) return std::nullopt;
    return Placement{*zone_, {coordinates_[0], coordinates_[1]}};
  }

  // Null counts only as the value in {"left": null} or inside a skipped entry; as a coordinate it
  // is refused.
  bool null() override { return scalar(Scalar::Null); }
  bool boolean(bool) override { return scalar(Scalar::Other); }
  bool number_integer(number_integer_t value) override { return number(static_cast<double>(value)); }
  bool number_unsigned(number_unsigned_t value) override { return number(static_cast<double>(value)); }
  bool number_float(number_float_t value, const string_t&) override { return number(value); }
  bool string(string_t& value) override {
    const Role role = next_role();
    if (role == Role::Skip) return true;
    if (role != Role::Zone) return false;
    // An unknown name leaves zone_ empty, and the return value then stops the parse.
    zone_ = zone_named(value);
    return zone_.has_value();
  }
  bool binary(binary_t&) override { return false; }

  bool start_object(std::size_t) override {
    switch (next_role()) {
      case Role::Top:
        return push(Kind::TopObject);
      case Role::Zone:
        return push(Kind::ZoneObject);
      case Role::Skip:
        return push(Kind::Skipped);
      default:
        return false;
    }
  }
  bool key(string_t& name) override {
    Frame& frame = stack_.back();
    // Names inside a skipped entry are not looked at, so a nested "zone" neither counts nor
    // clashes with the real one.
    if (frame.kind == Kind::Skipped) return true;
    if (frame.kind == Kind::ZoneObject) {
      // The first key sees 0 and passes; a second, as in {"left": null, "right": null}, sees 1 and
      // is refused.
      if (frame.entries++ > 0) return false;
      zone_ = zone_named(name);
      frame.next = Role::ZoneNull;
      return zone_.has_value();
    }
    if (name == "zone") return claim(seen_zone_, frame, Role::Zone);
    if (name == "screen") return claim(seen_screen_, frame, Role::Pair);
    frame.next = Role::Skip;
    return true;
  }
  bool end_object() override {
    const Frame frame = pop();
    if (frame.kind == Kind::TopObject) return seen_zone_ && seen_screen_;
    // Rejects {}, which has no key to name a zone.
    if (frame.kind == Kind::ZoneObject) return frame.entries == 1;
    return true;
  }

  bool start_array(std::size_t) override {
    switch (next_role()) {
      case Role::Top:
        return push(Kind::TopArray);
      case Role::Pair:
        return push(Kind::Pair);
      case Role::Skip:
        return push(Kind::Skipped);
      default:
        return false;
    }
  }
  bool end_array() override {
    const Frame frame = pop();
    // Catches arrays that are too short; a third entry was already refused by next_role.
    if (frame.kind == Kind::TopArray || frame.kind == Kind::Pair) return frame.entries == 2;
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  // What the next value in the current place stands for.
  enum class Role { Top, Zone, ZoneNull, Pair, Coordinate, Skip, Invalid };
  // The kind of container that is open; everything nested in a Skipped one is skipped as well.
  enum class Kind { TopObject, TopArray, ZoneObject, Pair, Skipped };
  enum class Scalar { Null, Other };
  struct Frame {
    Kind kind;
    int entries = 0;
    Role next = Role::Invalid;  // set by each key of an object
  };

  // Call it exactly once per value and before push, because it uses up the parent's state: it
  // counts an array entry or takes the role set by the last key. For [720,450] the Pair frame
  // counts 1, then 2, both coordinates; a third number would count 3 and be Invalid.
  Role next_role() {
    if (stack_.empty()) return Role::Top;
    Frame& frame = stack_.back();
    switch (frame.kind) {
      case Kind::TopObject:
      case Kind::ZoneObject:
        return std::exchange(frame.next, Role::Invalid);
      case Kind::TopArray: {
        const int index = frame.entries++;
        return index == 0 ? Role::Zone : index == 1 ? Role::Pair : Role::Invalid;
      }
      case Kind::Pair:
        return ++frame.entries <= 2 ? Role::Coordinate : Role::Invalid;
      case Kind::Skipped:
        return Role::Skip;
    }
    return Role::Invalid;
  }

  bool scalar(Scalar kind) {
    const Role role = next_role();
    return role == Role::Skip || (role == Role::ZoneNull && kind == Scalar::Null);
  }
  bool number(double value) {
    const Role role = next_role();
    if (role == Role::Skip) return true;
    if (role != Role::Coordinate) return false;
    coordinates_.push_back(value);
    return true;
  }
  // Refuses a repeated key even if its value would be the same.
  static bool claim(bool& seen, Frame& frame, Role role) {
    if (seen) return false;
    seen = true;
    frame.next = role;
    return true;
  }
  bool push(Kind kind) {
    stack_.push_back({kind});
    return true;
  }
  Frame pop() {
    // Copied, since a reference would dangle after pop_back.
    const Frame frame = stack_.back();
    stack_.pop_back();
    return frame;
  }

  std::vector<Frame> stack_;
  std::optional<Zone> zone_;
  std::vector<double> coordinates_;
  bool seen_zone_ = false;
  bool seen_screen_ = false;
};

}  // namespace

Placement default_placement() {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  return {Zone::Bottom, {nan, nan}};
}

std::optional<Placement> parse_placement(std::string_view text) {
  // The JSON reader would skip a byte-order mark, which is not whitespace here.
  if (text.starts_with("\xEF\xBB\xBF")) return std::nullopt;
  PlacementReader reader;
  // The last argument demands that the input end after the value, which is what rejects trailing
  // text.
  if (!Json::sax_parse(text, &reader, Json::input_format_t::json, true)) return std::nullopt;
  return reader.result();
}

std::string placement_to_json(const Placement& placement) {
  std::string out = "{";
  write_zone(out, "zone", placement.zone, true);
  out += ",\"screen\":[";
  write_json_number(out, placement.screen.x);
  out += ',';
  write_json_number(out, placement.screen.y);
  out += "]}";
  return out;
}

// Key and name are written without escaping, so a key must not contain quotes, backslashes or
// control characters.
void write_zone(std::string& out, std::string_view key, Zone zone, bool first) {
  if (!first) out += ',';
  out += '"';
  out += key;
  out += "\":\"";
  out += zone_name(zone);
  out += '"';
}

void write_json_number(std::string& out, double value) {
  // to_chars would write "nan" or "inf", which JSON does not have. A placement written with null
  // coordinates is refused by parse_placement and so loads as the default.
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  // The shortest form that reads back exactly takes at most 24 characters for a double, so 32
  // cannot overflow. 720.0 comes out as 720 and 446.5 as 446.5.
  char buffer[32];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
  // to_chars adds no terminating zero, so the end comes from the returned pointer.
  out.append(buffer, written.ptr);
}

}  // namespace quillo::panels

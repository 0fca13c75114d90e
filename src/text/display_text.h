#pragma once
// Text from outside (a service's message, a page's log line) made fit for one line of a message
// or a log: bounded, and with nothing that moves the cursor, rings, or reorders what follows.
#include <cstddef>
#include <string>
#include <string_view>

namespace quillo::text {

// True for the characters that are dropped from a shown message: C0 and C1 controls, DEL, and
// the bidirectional controls (marks, embeddings, overrides and isolates).
bool is_hidden_control(char32_t code_point);

// `text` on one line: line breaks, tabs and other white space become single spaces, the ends are
// trimmed, hidden controls are removed, and at most `max_chars` code points remain (the last one
// "…" when it was cut). Invalid UTF-8 bytes become U+FFFD.
std::string one_line_message(std::string_view text, std::size_t max_chars);

// `text` as one line of a log: hidden controls and invalid bytes written as escapes ("\n",
// "\x00", "\u202e", "\xff"), a backslash doubled, and at most `max_chars` code points of the
// escaped text kept (the last one "…" when it was cut).
std::string escaped_log_line(std::string_view text, std::size_t max_chars);

}  // namespace quillo::text

#pragma once
// Minisign signatures (Ed25519, the message itself or its BLAKE2b-512 hash signed), as the
// release archives are signed.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "result.h"

namespace quillo::updater {

struct MinisignKey {
  std::array<unsigned char, 8> key_id{};
  std::array<unsigned char, 32> public_key{};
};

// Standard base64 with padding, the whole text; none when it is not that.
std::optional<std::string> decode_base64(std::string_view text);

// A public-key file: an "untrusted comment:" line and the base64 key line.
Result<MinisignKey> parse_minisign_key_file(std::string_view text);

// Checks `message` against the text of a signature file: an "untrusted comment:" line, the
// signature, a "trusted comment:" line and the signature over the signature and that comment.
Result<void> verify_minisign(const MinisignKey& key, std::string_view signature_file, std::string_view message);

}  // namespace quillo::updater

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

// A signature file read: an "untrusted comment:" line, the signature, a "trusted comment:" line
// and the signature over the signature and that comment.
struct MinisignSignature {
  bool prehashed = true;  // "ED": the BLAKE2b-512 hash of the message is signed; "Ed": the message
  std::array<unsigned char, 8> key_id{};
  std::string signature;  // 64 bytes
  std::string trusted_comment;
  std::string global_signature;  // 64 bytes, over `signature` and `trusted_comment`
};

Result<MinisignSignature> parse_minisign_signature(std::string_view signature_file);

// Checks `message` against the text of a signature file.
Result<void> verify_minisign(const MinisignKey& key, std::string_view signature_file, std::string_view message);

// A signature file for a file's content, checked as far as it can be without the content. A
// signature over the whole message ("Ed") would need the file in memory and is refused: only the
// hashed kind ("ED") can be checked piece by piece.
Result<MinisignSignature> read_file_signature(const MinisignKey& key, std::string_view signature_file);

// Checks the content of the file at `path`, read piece by piece, against a signature from
// `read_file_signature`.
Result<void> verify_minisign_file(const MinisignKey& key, const MinisignSignature& signature, const std::string& path);

}  // namespace quillo::updater

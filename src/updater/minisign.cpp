/*
 * Parses minisign text files and checks Ed25519 signatures with libsodium. There are two routes:
 * `verify_minisign` takes a message held in memory, while `read_file_signature` followed by
 * `verify_minisign_file` handles a file of any size. In both, two signatures have to hold: one
 * over the content or its hash, and one over the first signature joined with the trusted comment.
 * Failures come back as error texts.
 */
#include "minisign.h"

#include <sodium.h>

#include <cstring>
#include <fstream>
#include <vector>

namespace quillo::updater {
namespace {

constexpr std::string_view kUntrusted = "untrusted comment:";
// Ends in a space, unlike the prefix above, because the signed comment begins right after it; an
// extra blank in the comment would break the signature.
constexpr std::string_view kTrusted = "trusted comment: ";
constexpr std::size_t kSignatureBytes = crypto_sign_BYTES;

// The lines are views into `text`. A final newline adds no empty line, and a carriage return
// before a newline is dropped: "a\r\nb\n" gives "a" and "b".
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// The fixed-size binary form of a base64 line.
std::optional<std::string> decode_exactly(std::string_view line, std::size_t size) {
  std::optional<std::string> bytes = decode_base64(line);
  // The exact size is what lets the parsers copy from fixed offsets without further bounds checks.
  if (!bytes || bytes->size() != size) return std::nullopt;
  return bytes;
}

// Reads 64 bytes at `signature` whatever is there, so callers pass only fields whose size was
// checked during parsing.
bool verifies(const void* signature, std::string_view data, const MinisignKey& key) {
  return crypto_sign_verify_detached(static_cast<const unsigned char*>(signature),
                                     reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                                     key.public_key.data()) == 0;
}

}  // namespace

std::optional<std::string> decode_base64(std::string_view text) {
  // May be called repeatedly: libsodium returns 1 when it is already initialised and a negative
  // value only on failure.
  if (sodium_init() < 0) return std::nullopt;
  // Four characters carry three bytes, and the extra three cover a remainder: a key line of 56
  // characters decodes to 42 bytes into room for 45.
  std::string bytes(text.size() / 4 * 3 + 3, '\0');
  std::size_t size = 0;
  const char* end = nullptr;
  // The decoder stops at the first character outside the alphabet and still succeeds, so `end`
  // must be compared with the end of the text to refuse trailing characters.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(), text.size(),
                        nullptr, &size, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  bytes.resize(size);
  return bytes;
}

Result<MinisignKey> parse_minisign_key_file(std::string_view text) {
  const std::vector<std::string_view> lines = lines_of(text);
  if (lines.size() < 2 || !lines[0].starts_with(kUntrusted)) return Error{"the public key is not a minisign key file"};
  // 42 bytes in all: the two-letter algorithm, the key id from offset 2 and the public key from
  // offset 10.
  const std::optional<std::string> bytes = decode_exactly(lines[1], 2 + 8 + crypto_sign_PUBLICKEYBYTES);
  if (!bytes || bytes->compare(0, 2, "Ed") != 0) return Error{"the public key is not an Ed25519 minisign key"};
  MinisignKey key;
  std::memcpy(key.key_id.data(), bytes->data() + 2, key.key_id.size());
  std::memcpy(key.public_key.data(), bytes->data() + 10, key.public_key.size());
  return key;
}

Result<MinisignSignature> parse_minisign_signature(std::string_view signature_file) {
  // Done before any decoding, so that a library failure gets its own message; `decode_base64`
  // would report it as a malformed file.
  if (sodium_init() < 0) return Error{"the signature library cannot start"};
  const std::vector<std::string_view> lines = lines_of(signature_file);
  if (lines.size() < 4 || !lines[0].starts_with(kUntrusted) || !lines[2].starts_with(kTrusted)) {
    return Error{"the signature is not a minisign signature file"};
  }
  const std::optional<std::string> signature = decode_exactly(lines[1], 2 + 8 + kSignatureBytes);
  const std::optional<std::string> global = decode_exactly(lines[3], kSignatureBytes);
  if (!signature || !global) return Error{"the signature is not a minisign signature file"};
  const std::string algorithm = signature->substr(0, 2);
  // The two kinds differ only in the case of the second letter, so the comparison must stay
  // case-sensitive.
  if (algorithm != "Ed" && algorithm != "ED") return Error{"the signature uses an unknown algorithm"};
  MinisignSignature parsed;
  parsed.prehashed = algorithm == "ED";
  std::memcpy(parsed.key_id.data(), signature->data() + 2, parsed.key_id.size());
  // Drops the algorithm and key id. The second signature covers just these 64 bytes and the
  // comment, so keeping the prefix would make it fail.
  parsed.signature = signature->substr(10);
  parsed.trusted_comment = std::string(lines[2].substr(kTrusted.size()));
  parsed.global_signature = *global;
  return parsed;
}

namespace {

// What can be checked without the message: the key id and the trusted comment's signature.
Result<void> check_minisign_signature(const MinisignKey& key, const MinisignSignature& signature) {
  if (signature.key_id != key.key_id) return Error{"the signature was made with another key"};
  // The order, signature first and comment after it, has to match what was signed.
  if (!verifies(signature.global_signature.data(), signature.signature + signature.trusted_comment, key)) {
    return Error{"the trusted comment's signature does not verify"};
  }
  return {};
}

}  // namespace

Result<void> verify_minisign(const MinisignKey& key, std::string_view signature_file, std::string_view message) {
  Result<MinisignSignature> signature = parse_minisign_signature(signature_file);
  if (!signature) return Error{signature.error()};
  // Compared before the content so that a wrong key is reported as such, not as a damaged archive.
  if (signature->key_id != key.key_id) return Error{"the signature was made with another key"};
  // Declared outside the block because `signed_data` refers to its bytes until the check below.
  std::string hash;
  std::string_view signed_data = message;
  if (signature->prehashed) {
    hash.assign(crypto_generichash_BYTES_MAX, '\0');
    crypto_generichash(reinterpret_cast<unsigned char*>(hash.data()), hash.size(),
                       reinterpret_cast<const unsigned char*>(message.data()), message.size(), nullptr, 0);
    signed_data = hash;
  }
  if (!verifies(signature->signature.data(), signed_data, key))
    return Error{"the signature does not match the archive"};
  return check_minisign_signature(key, *signature);
}

Result<MinisignSignature> read_file_signature(const MinisignKey& key, std::string_view signature_file) {
  Result<MinisignSignature> signature = parse_minisign_signature(signature_file);
  if (!signature) return signature;
  if (!signature->prehashed) return Error{"the signature is of the legacy kind, made over the whole archive"};
  // The caller receives `trusted_comment` only after its signature has verified, so it can be read
  // before the content is at hand.
  if (Result<void> checked = check_minisign_signature(key, *signature); !checked) return Error{checked.error()};
  return signature;
}

// Checks neither the key id nor `prehashed`, and always verifies a hash; both were settled by
// `read_file_signature`, which has to come first with the same key.
Result<void> verify_minisign_file(const MinisignKey& key, const MinisignSignature& signature, const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Error{"cannot read the downloaded archive"};
  crypto_generichash_state state;
  crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
  std::vector<char> buffer(1 << 16);
  // The last read usually comes up short and fails, yet its bytes count: 100000 bytes arrive as
  // 65536 and then 34464, and the next read brings none and ends the loop. An empty file is hashed
  // as no bytes.
  while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(buffer.data()),
                              static_cast<unsigned long long>(in.gcount()));
  }
  // Reaching the end also sets the fail state, so only `bad` tells a real read error apart;
  // without this test it would be reported as a mismatch.
  if (in.bad()) return Error{"cannot read the downloaded archive"};
  std::string hash(crypto_generichash_BYTES_MAX, '\0');
  // The length must equal the one given to the init call, since BLAKE2b mixes the output length
  // into the hash.
  crypto_generichash_final(&state, reinterpret_cast<unsigned char*>(hash.data()), hash.size());
  if (!verifies(signature.signature.data(), hash, key)) return Error{"the signature does not match the archive"};
  return {};
}

}  // namespace quillo::updater

/*
 * Produces key pairs, public-key texts and signature texts in the minisign layout with libsodium.
 * make_test_key comes first, as it initialises the library; its key then goes to configured_key
 * for the verifying side and to sign for the signing side, so both carry the same key id.
 */
#include "test_signing.h"

#include <sodium.h>

#include <cstdlib>

namespace quillo::updater::testing {
namespace {

std::string bytes_of(const unsigned char* data, std::size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

std::string signature_over(const TestKey& key, std::string_view data) {
  unsigned char signature[crypto_sign_BYTES];
  crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                       key.secret_key);
  return bytes_of(signature, sizeof(signature));
}

}  // namespace

TestKey make_test_key() {
  // sodium_init returns 1 when the library is already initialised, so a test may make several
  // keys; only a negative result is a failure.
  if (sodium_init() < 0) std::abort();
  TestKey key;
  crypto_sign_keypair(key.public_key, key.secret_key);
  randombytes_buf(key.key_id, sizeof(key.key_id));
  return key;
}

std::string base64(std::string_view bytes) {
  // The length macro counts the terminating zero: 3 bytes give 5 here, trimmed to 4 characters
  // below.
  std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  text.resize(text.size() - 1);  // the terminating zero
  return text;
}

std::string configured_key(const TestKey& key) {
  // 2 + 8 + 32 = 42 bytes, which make a line of 56 characters.
  const std::string line = base64("Ed" + bytes_of(key.key_id, 8) + bytes_of(key.public_key, 32));
  return base64("untrusted comment: minisign public key of a test\n" + line + "\n");
}

std::string sign(const TestKey& key, std::string_view message, bool prehashed, std::string_view trusted_comment) {
  std::string signed_data(message);
  if (prehashed) {
    // The prehashed form signs the 64-byte unkeyed BLAKE2b hash in place of the message.
    unsigned char hash[crypto_generichash_BYTES_MAX];
    crypto_generichash(hash, sizeof(hash), reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                       nullptr, 0);
    signed_data = bytes_of(hash, sizeof(hash));
  }
  const std::string signature = signature_over(key, signed_data);
  // The second signature covers the first one followed by the trusted comment, which ties the
  // comment to this signature.
  const std::string global = signature_over(key, signature + std::string(trusted_comment));
  return "untrusted comment: signature from a test key\n" +
         base64((prehashed ? "ED" : "Ed") + bytes_of(key.key_id, 8) + signature) + "\ntrusted comment: " +
         std::string(trusted_comment) + "\n" + base64(global) + "\n";
}

}  // namespace quillo::updater::testing

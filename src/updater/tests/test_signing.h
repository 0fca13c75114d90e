#pragma once
// Minisign keys and signatures made by the tests themselves.
#include <string>
#include <string_view>

namespace quillo::updater::testing {

struct TestKey {
  unsigned char public_key[32];
  unsigned char secret_key[64];
  unsigned char key_id[8];
};

TestKey make_test_key();
std::string base64(std::string_view bytes);
// The public-key file, base64-encoded as the configuration carries it.
std::string configured_key(const TestKey& key);
// The text of a signature file over `message`, made the current way (hash signed) or the legacy
// way (message signed).
std::string sign(const TestKey& key, std::string_view message, bool prehashed = true,
                 std::string_view trusted_comment = "timestamp:0\tfile:Quillo.tar.gz");

}  // namespace quillo::updater::testing

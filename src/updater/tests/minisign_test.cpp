/*
 * Checks the parsing of minisign public keys and the verification of signature files, first
 * against the deployed key and fixtures made by the real tool, then against keys and signatures
 * generated in the test. A configured key is base64 around a whole key file, so it is decoded
 * before it is parsed, and the parsed key then goes to the verifier with a signature file and the
 * message. The refusal tests start from valid input and change one thing at a time, so the exact
 * error text shows which check caught it.
 */
#include "minisign.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "deployment.h"
#include "test_signing.h"

namespace quillo::updater::testing {
namespace {

std::string fixture(const std::string& name) {
  std::ifstream in(std::string(QUILLO_UPDATER_FIXTURES) + "/" + name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The text must hold at least `count` line ends: a failed find gives npos, and npos + 1 wraps to
// 0, which starts the search over.
std::string first_lines(const std::string& text, int count) {
  std::size_t end = 0;
  for (int i = 0; i < count; ++i) end = text.find('\n', end) + 1;
  return text.substr(0, end);
}

MinisignKey key_of(const TestKey& test_key) {
  return *parse_minisign_key_file(*decode_base64(configured_key(test_key)));
}

TEST(Minisign, ReadsTheDeployedKeyWithItsKeyId) {
  const std::optional<std::string> file = decode_base64(deployment::kUpdatePubkey);
  ASSERT_TRUE(file);
  Result<MinisignKey> key = parse_minisign_key_file(*file);
  ASSERT_TRUE(key) << key.error();
  // minisign names a key by its id read as a little-endian number.
  const std::array<unsigned char, 8> id = {0xe0, 0xb6, 0xb1, 0x90, 0x9e, 0x24, 0xec, 0xc8};
  EXPECT_EQ(key->key_id, id);  // C8EC249E90B1B6E0
}

TEST(Minisign, VerifiesSignaturesMadeByTheMinisignTool) {
  Result<MinisignKey> key = parse_minisign_key_file(fixture("minisign.pub"));
  ASSERT_TRUE(key) << key.error();
  const std::string message = fixture("release.bin");
  for (const char* signature : {"release.bin.minisig", "release.bin.legacy.minisig"}) {
    SCOPED_TRACE(signature);
    const Result<void> verified = verify_minisign(*key, fixture(signature), message);
    EXPECT_TRUE(verified) << verified.error();
    // One added space changes the message but neither the key id nor the file's form, so the error
    // has to come from the signature check itself.
    const Result<void> altered = verify_minisign(*key, fixture(signature), message + " ");
    EXPECT_EQ(altered.error(), "the signature does not match the archive");
  }
}

TEST(Minisign, RefusesOtherKeysAlteredCommentsAndMalformedFiles) {
  const TestKey signer = make_test_key();
  TestKey impostor = make_test_key();
  const std::string message = "archive bytes";
  const std::string good = sign(signer, message);
  ASSERT_TRUE(verify_minisign(key_of(signer), good, message));
  // With false the signature is of the legacy kind, which this verifier accepts as well.
  ASSERT_TRUE(verify_minisign(key_of(signer), sign(signer, message, false), message));

  // With equal key ids the id comparison passes, and only the cryptographic check can tell the two
  // keys apart.
  std::copy(std::begin(signer.key_id), std::end(signer.key_id), impostor.key_id);  // a forged key id
  std::string altered_comment = good;
  // The 11 characters of "timestamp:0" are replaced by as many, so the file keeps its form and its
  // signature over the message; just the signature over the trusted comment breaks.
  altered_comment.replace(altered_comment.find("timestamp:0"), 11, "timestamp:1");

  // The unknown-algorithm case has the right sizes, 2 + 72 = 74 bytes and 64 bytes, so that it
  // gets past the length checks and fails on the letters "Xx".
  const std::pair<std::string, std::string> cases[] = {
      {sign(make_test_key(), message), "the signature was made with another key"},
      {sign(impostor, message), "the signature does not match the archive"},
      {altered_comment, "the trusted comment's signature does not verify"},
      {"", "the signature is not a minisign signature file"},
      {first_lines(good, 3), "the signature is not a minisign signature file"},
      {"untrusted comment: x\nnot base64\ntrusted comment: y\nAAAA\n", "the signature is not a minisign signature file"},
      {"comment: x\n" + good.substr(first_lines(good, 1).size()), "the signature is not a minisign signature file"},
      {"untrusted comment: x\n" + base64("Xx" + std::string(72, 'a')) + "\ntrusted comment: y\n" +
           base64(std::string(64, 'b')),
       "the signature uses an unknown algorithm"},
  };
  for (const auto& [signature, error] : cases) {
    SCOPED_TRACE(signature);
    const Result<void> verified = verify_minisign(key_of(signer), signature, message);
    ASSERT_FALSE(verified);
    EXPECT_EQ(verified.error(), error);
  }
}

TEST(Minisign, RefusesKeyFilesOfAnotherForm) {
  // The third file has lost the last two characters of its base64. The fourth has the right
  // length, 2 + 40 = 42 bytes, but unknown algorithm letters.
  const std::string cases[] = {
      "",
      "RWTfYzpakDaMPlJcMFzhI3Pdon435VcWDbmRqLUgKVLI0DOeL+GGw5YW\n",  // the key line alone
      "untrusted comment: k\nRWTfYzpakDaMPlJcMFzhI3Pdon435VcWDbmRqLUgKVLI0DOeL+GGw5\n",
      "untrusted comment: k\n" + base64("Xy" + std::string(40, 'k')) + "\n",
  };
  for (const std::string& file : cases) {
    SCOPED_TRACE(file);
    EXPECT_FALSE(parse_minisign_key_file(file));
  }
}

}  // namespace
}  // namespace quillo::updater::testing

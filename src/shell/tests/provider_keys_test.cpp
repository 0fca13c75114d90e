/*
 * Tests reading and writing provider keys through a fake keychain. Writing trims the key and
 * treats a blank one as a deletion, while reading returns the stored bytes unchanged and an empty
 * string when there is no usable key. Keychain failures come back as error text from either
 * direction.
 */
#include "provider_keys.h"

#include <gtest/gtest.h>

#include "fake_keychain.h"

namespace quillo::shell {
namespace {

using platform::fake::FakeKeychain;

// Fails the test on a read error and returns a marker, because an empty string already means that
// no key is stored.
std::string stored(FakeKeychain& keychain, const std::string& provider) {
  Result<std::string> key = read_provider_key(keychain, provider);
  EXPECT_TRUE(key) << key.error();
  return key ? *key : "<error>";
}

TEST(ProviderKeys, OnlyTheTwoProvidersAreKnown) {
  EXPECT_TRUE(is_known_provider("deepinfra"));
  EXPECT_TRUE(is_known_provider("elevenlabs"));
  // Matching is exact, so a different case or a trailing space makes the provider unknown.
  for (const char* other : {"DeepInfra", "deepinfra ", "", "kokoro", "openai"}) EXPECT_FALSE(is_known_provider(other));
}

TEST(ProviderKeys, SavesTrimmedReplacesAndDeletesOnBlank) {
  FakeKeychain keychain;
  EXPECT_EQ(stored(keychain, "deepinfra"), "");
  ASSERT_TRUE(write_provider_key(keychain, "deepinfra", "  sk-one \n"));
  EXPECT_EQ(stored(keychain, "deepinfra"), "sk-one");
  ASSERT_TRUE(write_provider_key(keychain, "deepinfra", "sk-two"));
  EXPECT_EQ(stored(keychain, "deepinfra"), "sk-two");
  // The second write replaced the first item instead of adding another.
  EXPECT_EQ(keychain.items.size(), 1u);
  EXPECT_EQ(keychain.items.begin()->first.first, "com.quillo.mac.provider-key");

  ASSERT_TRUE(write_provider_key(keychain, "elevenlabs", "el-key"));
  // Only whitespace is left to trim, so this deletes the key; the other provider's key must
  // survive.
  ASSERT_TRUE(write_provider_key(keychain, "deepinfra", " \t\n"));
  EXPECT_EQ(stored(keychain, "deepinfra"), "");
  EXPECT_EQ(stored(keychain, "elevenlabs"), "el-key");
  // Deleting what was never stored is no error.
  EXPECT_TRUE(write_provider_key(keychain, "deepinfra", ""));
}

TEST(ProviderKeys, ReadsStoredBytesAsTheyAreAndNonUtf8AsNothing) {
  FakeKeychain keychain;
  // Put straight into the fake, past the trimming done on writing, to show that reading does not
  // trim.
  keychain.items[{"com.quillo.mac.provider-key", "deepinfra"}] = " padded ";
  EXPECT_EQ(stored(keychain, "deepinfra"), " padded ");
  // The byte 0xFF never occurs in UTF-8, so the value cannot be returned as text. It reads as no
  // key, and a later write can still replace it.
  keychain.items[{"com.quillo.mac.provider-key", "deepinfra"}] = "\xFF\xFE";
  EXPECT_EQ(stored(keychain, "deepinfra"), "");
  ASSERT_TRUE(write_provider_key(keychain, "deepinfra", "fresh"));
  EXPECT_EQ(stored(keychain, "deepinfra"), "fresh");
}

TEST(ProviderKeys, KeychainFailuresBecomeTheirText) {
  FakeKeychain keychain;
  keychain.failure = platform::KeychainStatus{platform::kKeychainServiceFailure, "The collection is locked."};
  Result<std::string> read = read_provider_key(keychain, "deepinfra");
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error(), "The collection is locked.");
  Result<void> written = write_provider_key(keychain, "deepinfra", "key");
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(), "The collection is locked.");
  // With no message in the status, the error text is built from the code instead.
  keychain.failure = platform::KeychainStatus{-25308, ""};
  EXPECT_EQ(read_provider_key(keychain, "elevenlabs").error(), "error code -25308");
  // A blank key takes the deletion path, which must report failures too.
  EXPECT_EQ(write_provider_key(keychain, "elevenlabs", " ").error(), "error code -25308");
}

}  // namespace
}  // namespace quillo::shell

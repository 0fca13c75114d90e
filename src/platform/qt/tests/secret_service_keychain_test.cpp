// Against the real Secret Service of the test session (scripts/with-desktop.sh starts one).
#include "secret_service_keychain.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace quillo::platform::qt {
namespace {

// Each run uses its own service name, so runs never see each other's items.
KeychainItemQuery query(const std::string& account) {
  return {"com.quillo.test." + std::to_string(getpid()), account};
}

TEST(SecretServiceKeychain, BehavesLikeTheKeychainItStandsFor) {
  SecretServiceKeychain keychain;
  std::optional<std::string> data;
  ASSERT_EQ(keychain.copy_data(query("deepinfra"), data).code, kKeychainItemNotFound);
  ASSERT_EQ(keychain.remove(query("deepinfra")).code, kKeychainItemNotFound);

  ASSERT_TRUE(keychain.add(query("deepinfra"), "first").ok());
  EXPECT_EQ(keychain.add(query("deepinfra"), "second").code, kKeychainDuplicateItem);
  ASSERT_TRUE(keychain.copy_data(query("deepinfra"), data).ok());
  EXPECT_EQ(data, "first");

  ASSERT_TRUE(keychain.update(query("deepinfra"), std::string("\xFF\x00z", 3)).ok());
  ASSERT_TRUE(keychain.copy_data(query("deepinfra"), data).ok());
  EXPECT_EQ(data, std::string("\xFF\x00z", 3));

  ASSERT_TRUE(keychain.add(query("elevenlabs"), "other").ok());
  ASSERT_TRUE(keychain.remove(query("deepinfra")).ok());
  EXPECT_EQ(keychain.copy_data(query("deepinfra"), data).code, kKeychainItemNotFound);
  ASSERT_TRUE(keychain.copy_data(query("elevenlabs"), data).ok());
  EXPECT_EQ(data, "other");
  EXPECT_TRUE(keychain.remove(query("elevenlabs")).ok());
}

}  // namespace
}  // namespace quillo::platform::qt

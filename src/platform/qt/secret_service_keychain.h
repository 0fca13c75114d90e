#pragma once
// The keychain on the freedesktop Secret Service (gnome-keyring, KWallet) through libsecret.
#include "keychain.h"

namespace quillo::platform::qt {

class SecretServiceKeychain : public Keychain {
 public:
  KeychainStatus copy_data(const KeychainItemQuery& query, std::optional<std::string>& data) override;
  KeychainStatus add(const KeychainItemQuery& query, const std::string& data) override;
  KeychainStatus update(const KeychainItemQuery& query, const std::string& data) override;
  KeychainStatus remove(const KeychainItemQuery& query) override;
};

}  // namespace quillo::platform::qt

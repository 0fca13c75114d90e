#pragma once
// Generic-password items addressed by service and account, with the status codes of the
// system keychain the product was first written for (0, -25299, -25300, -50) so the store's
// rules read the same on every platform.
#include <optional>
#include <string>

namespace quillo::platform {

inline constexpr int kKeychainSuccess = 0;
inline constexpr int kKeychainParam = -50;
inline constexpr int kKeychainDuplicateItem = -25299;
inline constexpr int kKeychainItemNotFound = -25300;
// The secret service is missing, locked or refused: its own text travels in `message`.
inline constexpr int kKeychainServiceFailure = -25293;

struct KeychainStatus {
  int code = kKeychainSuccess;
  std::string message;  // the service's text for a failure, if it gave one
  bool ok() const { return code == kKeychainSuccess; }
};

struct KeychainItemQuery {
  std::string service;
  std::string account;
};

class Keychain {
 public:
  virtual ~Keychain() = default;
  // On success `data` holds the item's bytes, or stays empty when the item holds no data.
  virtual KeychainStatus copy_data(const KeychainItemQuery& query, std::optional<std::string>& data) = 0;
  // Fails with kKeychainDuplicateItem when the item exists.
  virtual KeychainStatus add(const KeychainItemQuery& query, const std::string& data) = 0;
  virtual KeychainStatus update(const KeychainItemQuery& query, const std::string& data) = 0;
  virtual KeychainStatus remove(const KeychainItemQuery& query) = 0;
};

}  // namespace quillo::platform

/*
 * Keeps one keychain item per provider, under a shared service name with the provider as the
 * account part of the query. Reading and writing build the same query, so a saved key is found
 * again. Neither checks the provider name; callers do that first with is_known_provider.
 */
#include "provider_keys.h"

#include "unicode_text.h"
#include "utf8.h"

namespace quillo::shell {
namespace {

platform::KeychainItemQuery provider_key_query(const std::string& provider) { return {kProviderKeyService, provider}; }

}  // namespace

bool is_known_provider(std::string_view provider) { return provider == "deepinfra" || provider == "elevenlabs"; }

std::string keychain_error_text(const platform::KeychainStatus& status) {
  if (!status.message.empty()) return status.message;
  return "error code " + std::to_string(status.code);
}

Result<std::string> read_provider_key(platform::Keychain& keychain, const std::string& provider) {
  std::optional<std::string> data;
  const platform::KeychainStatus status = keychain.copy_data(provider_key_query(provider), data);
  // No stored key is an ordinary state, answered with an empty string, not an error.
  if (status.code == platform::kKeychainItemNotFound) return std::string();
  if (!status.ok()) return Error{keychain_error_text(status)};
  // A successful status without data is reported as a parameter error.
  if (!data) return Error{keychain_error_text({platform::kKeychainParam, {}})};
  if (!text::is_valid_utf8(*data)) return std::string();
  return *data;
}

Result<void> write_provider_key(platform::Keychain& keychain, const std::string& provider, std::string_view key) {
  const std::string trimmed(text::trim_white_space(key));
  const platform::KeychainItemQuery query = provider_key_query(provider);
  if (trimmed.empty()) {
    const platform::KeychainStatus status = keychain.remove(query);
    // Deleting a key that was never stored counts as success, so clearing twice is harmless.
    if (status.ok() || status.code == platform::kKeychainItemNotFound) return {};
    return Error{keychain_error_text(status)};
  }
  platform::KeychainStatus status = keychain.add(query, trimmed);
  // Adding fails on an existing item, so a second save of the same provider's key becomes an
  // update.
  if (status.code == platform::kKeychainDuplicateItem) status = keychain.update(query, trimmed);
  if (!status.ok()) return Error{keychain_error_text(status)};
  return {};
}

}  // namespace quillo::shell

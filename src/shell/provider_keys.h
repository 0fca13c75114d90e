#pragma once
// The remote speech services' API keys, kept in the keychain, never in a file or a log.
#include <string>
#include <string_view>

#include "keychain.h"
#include "result.h"

namespace quillo::shell {

inline constexpr char kProviderKeyService[] = "com.quillo.mac.provider-key";

// Exactly "deepinfra" or "elevenlabs".
bool is_known_provider(std::string_view provider);

// The stored key exactly as stored, "" when none is stored or its bytes are not UTF-8, or the
// keychain's error text.
Result<std::string> read_provider_key(platform::Keychain& keychain, const std::string& provider);

// Stores the trimmed key, replacing an earlier one; a key with nothing left after trimming
// deletes the stored one.
Result<void> write_provider_key(platform::Keychain& keychain, const std::string& provider, std::string_view key);

// The keychain's message for a failed status, or "error code " and the status.
std::string keychain_error_text(const platform::KeychainStatus& status);

}  // namespace quillo::shell

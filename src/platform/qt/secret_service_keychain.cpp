/*
 * Maps keychain operations onto libsecret's blocking calls and turns their results into
 * KeychainStatus codes. Each operation builds its attribute table from the query's service and
 * account, the pair that identifies an item. Reading, adding and updating first go through lookup,
 * whose found flag separates a missing item from a failed call; adding and updating then share
 * store, while removing clears directly. No state is kept between calls.
 */
#include "secret_service_keychain.h"

// libsecret's headers use "signals" as an identifier, which Qt defines as a macro.
#undef signals
#include <libsecret/secret.h>

#include <memory>

namespace quillo::platform::qt {
namespace {

// Items are matched by their two attributes only, so the schema's name is not part of a match.
const SecretSchema* schema() {
  static const SecretSchema kSchema = {
      "com.quillo.mac.GenericPassword",
      SECRET_SCHEMA_DONT_MATCH_NAME,
      {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"account", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, {}}},
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &kSchema;
}

// The table has no free functions and holds pointers into the query's strings, so the query must
// outlive it and stay unchanged meanwhile. Dropping the reference frees the table alone.
struct Attributes {
  explicit Attributes(const KeychainItemQuery& query)
      : table(g_hash_table_new(g_str_hash, g_str_equal), &g_hash_table_unref) {
    g_hash_table_insert(table.get(), const_cast<char*>("service"), const_cast<char*>(query.service.c_str()));
    g_hash_table_insert(table.get(), const_cast<char*>("account"), const_cast<char*>(query.account.c_str()));
  }
  std::unique_ptr<GHashTable, decltype(&g_hash_table_unref)> table;
};

// Takes ownership of error. The status is built first because it reads the message that
// g_error_free releases; a null error gives a service failure with an empty text.
KeychainStatus failure(GError* error) {
  KeychainStatus status{kKeychainServiceFailure, error != nullptr && error->message ? error->message : ""};
  if (error != nullptr) g_error_free(error);
  return status;
}

KeychainStatus lookup(const KeychainItemQuery& query, std::optional<std::string>& data, bool& found) {
  Attributes attributes(query);
  GError* error = nullptr;
  SecretValue* value = secret_password_lookupv_binary_sync(schema(), attributes.table.get(), nullptr, &error);
  if (error != nullptr) return failure(error);
  // libsecret returns null without an error when nothing matches, so absence is a successful
  // lookup with found false.
  found = value != nullptr;
  if (value != nullptr) {
    gsize length = 0;
    const gchar* bytes = secret_value_get(value, &length);
    // The explicit length keeps zero bytes inside the secret.
    if (bytes != nullptr) data = std::string(bytes, length);
    secret_value_unref(value);
  }
  return {};
}

KeychainStatus store(const KeychainItemQuery& query, const std::string& data) {
  Attributes attributes(query);
  // The size is passed because -1 would make libsecret measure the data up to its first zero byte.
  SecretValue* value = secret_value_new(data.data(), static_cast<gssize>(data.size()), "text/plain");
  const std::string label = query.service + " " + query.account;
  GError* error = nullptr;
  const gboolean stored = secret_password_storev_binary_sync(schema(), attributes.table.get(), SECRET_COLLECTION_DEFAULT,
                                                             label.c_str(), value, nullptr, &error);
  secret_value_unref(value);
  if (!stored || error != nullptr) return failure(error);
  return {};
}

}  // namespace

KeychainStatus SecretServiceKeychain::copy_data(const KeychainItemQuery& query, std::optional<std::string>& data) {
  bool found = false;
  KeychainStatus status = lookup(query, data, found);
  if (!status.ok()) return status;
  if (!found) return {kKeychainItemNotFound, {}};
  return {};
}

KeychainStatus SecretServiceKeychain::add(const KeychainItemQuery& query, const std::string& data) {
  // The Secret Service replaces silently; the keychain's add refuses an existing item.
  std::optional<std::string> existing;
  bool found = false;
  KeychainStatus status = lookup(query, existing, found);
  if (!status.ok()) return status;
  if (found) return {kKeychainDuplicateItem, {}};
  return store(query, data);
}

KeychainStatus SecretServiceKeychain::update(const KeychainItemQuery& query, const std::string& data) {
  std::optional<std::string> existing;
  bool found = false;
  KeychainStatus status = lookup(query, existing, found);
  if (!status.ok()) return status;
  // Checked before store, which would otherwise create the missing item.
  if (!found) return {kKeychainItemNotFound, {}};
  return store(query, data);
}

KeychainStatus SecretServiceKeychain::remove(const KeychainItemQuery& query) {
  Attributes attributes(query);
  GError* error = nullptr;
  const gboolean removed = secret_password_clearv_sync(schema(), attributes.table.get(), nullptr, &error);
  if (error != nullptr) return failure(error);
  // False without an error means that no item matched.
  return removed ? KeychainStatus{} : KeychainStatus{kKeychainItemNotFound, {}};
}

}  // namespace quillo::platform::qt

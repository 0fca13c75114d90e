/*
 * Keeps keychain items in a map keyed by service and account together, and reports missing and
 * duplicate items by status. While `failure` is set, the four operations return it before touching
 * the map; it stays in force until the test resets it.
 */
#pragma once
#include <map>
#include <utility>

#include "keychain.h"

namespace quillo::platform::fake {

// Items in memory; a test can make the next calls fail with a chosen status.
class FakeKeychain : public Keychain {
 public:
  KeychainStatus copy_data(const KeychainItemQuery& query, std::optional<std::string>& data) override {
    if (failure) return *failure;
    auto it = items.find(key(query));
    // `data` is left untouched when nothing is found, so callers must go by the status.
    if (it == items.end()) return {kKeychainItemNotFound, {}};
    data = it->second;
    return {};
  }
  KeychainStatus add(const KeychainItemQuery& query, const std::string& data) override {
    if (failure) return *failure;
    // Adding never overwrites: the stored data stays, and replacing it takes `update`.
    if (items.contains(key(query))) return {kKeychainDuplicateItem, {}};
    items[key(query)] = data;
    return {};
  }
  KeychainStatus update(const KeychainItemQuery& query, const std::string& data) override {
    if (failure) return *failure;
    auto it = items.find(key(query));
    if (it == items.end()) return {kKeychainItemNotFound, {}};
    it->second = data;
    return {};
  }
  KeychainStatus remove(const KeychainItemQuery& query) override {
    if (failure) return *failure;
    // `erase` gives the number of items removed, here 0 or 1, which decides the status.
    return items.erase(key(query)) ? KeychainStatus{} : KeychainStatus{kKeychainItemNotFound, {}};
  }

  static std::pair<std::string, std::string> key(const KeychainItemQuery& q) { return {q.service, q.account}; }
  std::map<std::pair<std::string, std::string>, std::string> items;
  std::optional<KeychainStatus> failure;
};

}  // namespace quillo::platform::fake

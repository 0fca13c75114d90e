#pragma once
// Fakes of the application's smaller facilities: they record what they were asked and answer
// what the test set up. Tasks may call them from their own threads.
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "dialogs.h"
#include "http_client.h"
#include "installation.h"
#include "menu_item.h"

namespace quillo::platform::fake {

class FakeDialogs : public Dialogs {
 public:
  void present(MessageDialog dialog) override {
    std::lock_guard lock(mutex_);
    presented.push_back(std::move(dialog));
  }
  std::vector<MessageDialog> presented;

 private:
  std::mutex mutex_;
};

class FakeMenuItem : public MenuItem {
 public:
  void set_text(const std::string& value) override {
    text = value;
    changes.push_back("text: " + value);
  }
  void set_enabled(bool value) override {
    enabled = value;
    changes.push_back(value ? "enabled" : "disabled");
  }
  std::string text;
  bool enabled = true;
  std::vector<std::string> changes;  // in order, e.g. "text: Check for Updates…", "disabled"
};

class FakeHttpClient : public HttpClient {
 public:
  Result<HttpResponse> get(const std::string& url, const HttpLimits&) override {
    std::lock_guard lock(mutex_);
    requested.push_back(url);
    auto it = responses.find(url);
    if (it == responses.end()) return Error{"Couldn't connect to server"};
    return it->second;
  }
  std::map<std::string, HttpResponse> responses;
  std::vector<std::string> requested;

 private:
  std::mutex mutex_;
};

class FakeInstallation : public Installation {
 public:
  Result<void> replace_with_archive(std::string_view archive) override {
    if (refuse) return Error{*refuse};
    installed.emplace_back(archive);
    return {};
  }
  std::vector<std::string> installed;
  std::optional<std::string> refuse;
};

}  // namespace quillo::platform::fake

#pragma once
// The commands pages call on the native side.
#include <functional>
#include <memory>
#include <string>

#include "app.h"
#include "items.h"
#include "platform.h"
#include "question_line.h"

namespace quillo::shell {

class CommandSurface {
 public:
  // The page import behind `import_url`; blocking, run inside the command's task.
  using ImportPage = std::function<capture::ItemOutcome(platform::AppHandle& app, const std::string& url)>;

  explicit CommandSurface(platform::Platform& platform, ImportPage import_page = default_import_page())
      : platform_(platform), import_page_(std::move(import_page)) {}

  static ImportPage default_import_page();

  // Answers the call (now or from a task it starts) and returns true, or returns false for a
  // name that is no command of ours.
  bool dispatch(platform::AppHandle& app, platform::Invocation call);

 private:
  void ask(platform::AppHandle& app, const platform::Invocation& call);
  void log(const platform::Invocation& call);
  void load_key(const platform::Invocation& call);
  void save_key(const platform::Invocation& call);
  void set_busy(const platform::Invocation& call);
  void resize_pill(platform::AppHandle& app, const platform::Invocation& call);
  void import_url(platform::AppHandle& app, const platform::Invocation& call);
  void restart_to_update(platform::AppHandle& app, const platform::Invocation& call);
  void open_accessibility_settings(const platform::Invocation& call);

  platform::Platform& platform_;
  ImportPage import_page_;
  std::shared_ptr<QuestionLine> questions_ = std::make_shared<QuestionLine>();
};

}  // namespace quillo::shell

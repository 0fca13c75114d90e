#include "page_start_gate.h"

#include <gtest/gtest.h>

namespace quillo::platform::qt {
namespace {

struct GateFixture {
  std::vector<std::function<void()>> queued;
  std::vector<std::string> ran;
  PageStartGate gate{[this](std::function<void()> task) { queued.push_back(std::move(task)); }};

  void hold(const std::string& name) {
    gate.run_after([this, name] { ran.push_back(name); });
  }
  // One turn of the loop: what was queued before it.
  void turn() {
    auto tasks = std::move(queued);
    queued.clear();
    for (auto& task : tasks) task();
  }
};

TEST(PageStartGate, HoldsTasksUntilEveryPageHasItsDocumentThenQueuesThemInOrder) {
  GateFixture f;
  f.gate.expect_document("/index.html");
  f.gate.expect_document("/app.html");
  f.hold("library");
  f.hold("updater");

  // Other paths, and the same document twice, leave the gate shut.
  for (const char* path : {"/assets/pill.js", "/index.html", "/index.html"}) f.gate.document_answered(path);
  f.turn();
  EXPECT_TRUE(f.ran.empty());

  f.gate.document_answered("/app.html");
  EXPECT_TRUE(f.ran.empty()) << "the tasks wait for a later turn of the loop";
  f.turn();
  EXPECT_EQ(f.ran, (std::vector<std::string>{"library", "updater"}));

  // Once open, a task still goes to a later turn, and nothing held runs again.
  f.hold("late");
  EXPECT_EQ(f.ran.size(), 2u);
  f.turn();
  EXPECT_EQ(f.ran, (std::vector<std::string>{"library", "updater", "late"}));
}

TEST(PageStartGate, WithNoPageExpectedQueuesAtOnce) {
  GateFixture f;
  f.hold("library");
  f.turn();
  EXPECT_EQ(f.ran, std::vector<std::string>{"library"});
}

}  // namespace
}  // namespace quillo::platform::qt

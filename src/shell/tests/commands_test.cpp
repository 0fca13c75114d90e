#include "commands.h"

#include <gtest/gtest.h>

#include "fake_keychain.h"
#include "fake_platform.h"

namespace quillo::shell {
namespace {

using platform::Json;

struct Answer {
  bool handled = false;
  bool answered = false;
  bool ok = false;
  Json value;
};

class Commands : public ::testing::Test {
 protected:
  Answer call(const std::string& name, const std::string& args, const std::string& label = "pill") {
    Answer answer;
    platform::Responder responder([&answer](bool ok, const Json& value) {
      answer.answered = true;
      answer.ok = ok;
      answer.value = value;
    });
    answer.handled = surface.dispatch(app, platform::Invocation{label, name, args, responder});
    return answer;
  }

  platform::fake::FakeProcess process;
  platform::fake::FakeKeychain keychain;
  platform::fake::FakeDesktop desktop;
  platform::fake::FakeApp app{desktop, {}, {}, nullptr, nullptr, nullptr};
  CommandSurface surface{process, keychain};
};

TEST_F(Commands, NamesMatchByteForByte) {
  for (const char* name : {"Log", "log ", " log", "LOAD_KEY", "load-key", "", "hide"}) {
    const Answer answer = call(name, R"({"message":"x"})");
    EXPECT_FALSE(answer.handled) << name;
  }
  EXPECT_TRUE(call("log", R"({"message":"x"})").handled);
}

TEST_F(Commands, LogWritesOnePrefixedLine) {
  const Answer answer = call("log", R"({"message":"voice ready","extra":1})");
  EXPECT_TRUE(answer.ok);
  EXPECT_EQ(answer.value, nullptr);
  EXPECT_EQ(process.stderr_lines, (std::vector<std::string>{"[pill] voice ready"}));
}

TEST_F(Commands, ArgumentErrorsNameTheArgumentAndTheCommand) {
  struct Case {
    const char* name;
    const char* args;
    const char* error;
  };
  const Case cases[] = {
      {"log", "{}", "invalid args `message` for command `log`: command log missing required key message"},
      {"log", "[]", "invalid args `message` for command `log`: command log missing required key message"},
      {"log", "not json", "invalid args `message` for command `log`: command log missing required key message"},
      {"log", R"({"message":7})",
       "invalid args `message` for command `log`: [json.exception.type_error.302] type must be string, but is number"},
      {"log", R"({"message":null})",
       "invalid args `message` for command `log`: [json.exception.type_error.302] type must be string, but is null"},
      {"load_key", R"({"provider":{"a":[1,[2,{"b":3}]]}})",
       "invalid args `provider` for command `load_key`: [json.exception.type_error.302] type must be string, but is "
       "object"},
      // Arguments are read in order: the provider is checked only after "key" has been read.
      {"save_key", R"({"provider":"nobody"})",
       "invalid args `key` for command `save_key`: command save_key missing required key key"},
  };
  for (const Case& c : cases) {
    const Answer answer = call(c.name, c.args);
    ASSERT_TRUE(answer.answered) << c.args;
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.value, c.error) << c.args;
  }
  EXPECT_TRUE(process.stderr_lines.empty());
}

TEST_F(Commands, KeysRoundTripAndUnknownProvidersAreRefusedAsSent) {
  EXPECT_EQ(call("load_key", R"({"provider":"deepinfra"})").value, "");
  const Answer saved = call("save_key", R"({"provider":"deepinfra","key":"  sk-123  "})");
  EXPECT_TRUE(saved.ok);
  EXPECT_EQ(saved.value, nullptr);
  EXPECT_EQ(call("load_key", R"({"provider":"deepinfra"})").value, "sk-123");
  EXPECT_EQ(call("load_key", R"({"provider":"elevenlabs"})").value, "");

  const Answer unknown = call("load_key", R"({"provider":"DeepInfra"})");
  EXPECT_FALSE(unknown.ok);
  EXPECT_EQ(unknown.value, "Unknown provider: DeepInfra");
  EXPECT_EQ(call("save_key", R"({"provider":"kokoro","key":"x"})").value, "Unknown provider: kokoro");

  keychain.failure = platform::KeychainStatus{platform::kKeychainServiceFailure, "Cannot autolaunch D-Bus"};
  const Answer failed = call("load_key", R"({"provider":"deepinfra"})");
  EXPECT_FALSE(failed.ok);
  EXPECT_EQ(failed.value, "Cannot autolaunch D-Bus");
}

}  // namespace
}  // namespace quillo::shell

/*
 * Checks the context that build_app_context returns: its windows, identity, updater settings and
 * content security policy, and that a malformed version makes it fail. Each test builds its own
 * context and asserts success before reading from it, since a failed Result holds an error instead
 * of a context.
 */
#include "app_context.h"

#include <gtest/gtest.h>

#include "deployment.h"

namespace quillo::config {
namespace {

TEST(BuildAppContext, CarriesTheThreeWindowsInCreationOrder) {
  Result<AppContext> built = build_app_context({});
  ASSERT_TRUE(built) << built.error();
  const AppContext& context = *built;
  // Stops the test here on a wrong count, because the indexing below would otherwise read past the
  // end.
  ASSERT_EQ(context.windows.size(), 3u);
  EXPECT_EQ(context.windows[0].label, "pill");
  EXPECT_EQ(context.windows[1].label, "zones");
  EXPECT_EQ(context.windows[2].label, "main");

  const auto& pill = context.windows[0];
  EXPECT_EQ(pill.page, "index.html");
  EXPECT_EQ(pill.size, (platform::Size{56, 32}));
  // Flags expected on are joined with &&, and those expected off with || under EXPECT_FALSE, so
  // one wrong flag fails the line without saying which one it was.
  EXPECT_TRUE(pill.transparent && pill.always_on_top && pill.skip_taskbar && pill.accept_first_mouse);
  EXPECT_FALSE(pill.resizable || pill.decorations || pill.shadow || pill.focus || pill.visible);
  EXPECT_FALSE(pill.background_throttling);

  const auto& zones = context.windows[1];
  EXPECT_EQ(zones.page, "zones.html");
  EXPECT_EQ(zones.size, (platform::Size{400, 300}));
  EXPECT_FALSE(zones.accept_first_mouse);
  EXPECT_TRUE(zones.background_throttling);

  const auto& main = context.windows[2];
  EXPECT_EQ(main.page, "app.html");
  EXPECT_EQ(main.size, (platform::Size{980, 820}));
  // min_size is optional, so its presence is asserted before it is dereferenced.
  ASSERT_TRUE(main.min_size);
  EXPECT_EQ(*main.min_size, (platform::Size{420, 520}));
  EXPECT_TRUE(main.center && main.focus && main.resizable && main.decorations && main.shadow);
  EXPECT_FALSE(main.visible || main.transparent || main.always_on_top || main.skip_taskbar);
  // The library window's page loads first; the pill's and the zones' pages after it.
  EXPECT_TRUE(pill.page_after_others && zones.page_after_others);
  EXPECT_FALSE(main.page_after_others);
  for (const auto& window : context.windows) EXPECT_EQ(window.title, "Quillo");
}

TEST(BuildAppContext, IdentityVersionAndUpdaterSection) {
  Result<AppContext> built = build_app_context({});
  ASSERT_TRUE(built);
  EXPECT_EQ(built->identity.identifier, "com.quillo.mac");
  EXPECT_EQ(built->version.to_string(), "0.1.15");
  EXPECT_EQ(built->package.package_name, "quillo");
  // The expected text is parsed and dumped again so that both sides have the library's own
  // formatting and key order, and only the content is compared.
  EXPECT_EQ(built->plugins.dump(), nlohmann::json::parse(std::string(R"({"updater":{"endpoints":[")") +
                                                         deployment::kUpdateEndpoint + R"("],"pubkey":")" +
                                                         deployment::kUpdatePubkey + R"("}})")
                                       .dump());
  EXPECT_TRUE(built->update_endpoint().ends_with("/mac/latest.json"));
  EXPECT_EQ(built->update_pubkey().size(), 152u);
  // 32 x 32 pixels at 4 bytes each.
  EXPECT_EQ(built->default_icon.rgba.size(), 4096u);
  // The vectors are compared in order, and this order differs from the creation order of the
  // windows.
  EXPECT_EQ(built->capability.windows, (std::vector<std::string>{"main", "pill", "zones"}));
}

TEST(BuildAppContext, PolicyListsItsDirectivesInOrder) {
  Result<AppContext> built = build_app_context({});
  ASSERT_TRUE(built);
  const std::string& policy = built->content_security_policy;
  // Each search starts where the previous directive was found, so a directive that is present but
  // out of order fails as well.
  std::size_t last = 0;
  // The closing "; " pins a directive's whole source list. The connect-src text ends in a space
  // instead, leaving room for further sources before "; media-src".
  for (const char* directive : {"default-src 'self'; ", "script-src 'self' 'wasm-unsafe-eval'; ",
                                "worker-src 'self' blob:; ", "connect-src 'self' ipc: http://ipc.localhost data: blob: ",
                                "; media-src 'self' blob:; ", "style-src 'self' 'unsafe-inline'; ",
                                "img-src 'self' data:; ", "object-src 'none'; ", "base-uri 'self'"}) {
    const std::size_t at = policy.find(directive, last);
    ASSERT_NE(at, std::string::npos) << directive;
    last = at;
  }
  EXPECT_TRUE(policy.ends_with("base-uri 'self'"));
  // The hosts are looked for anywhere in the policy, so their order is left open.
  for (const char* host : {deployment::kModelHub, deployment::kDeepinfraApi, deployment::kElevenlabsApi}) {
    EXPECT_NE(policy.find(host), std::string::npos) << host;
  }
}

// "0.1" has two parts where parse_semver wants three. The error has to quote the offending text.
TEST(BuildAppContext, AnUnparsableVersionFails) {
  Identity broken = product_identity();
  broken.version = "0.1";
  Result<AppContext> built = build_app_context({}, broken);
  ASSERT_FALSE(built);
  EXPECT_NE(built.error().find("0.1"), std::string::npos);
}

}  // namespace
}  // namespace quillo::config

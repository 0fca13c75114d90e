/*
 * Checks which texts parse_semver takes, that accepted ones print back unchanged, and how parsed
 * versions rank.
 */
#include "semver.h"

#include <gtest/gtest.h>

namespace quillo::config {
namespace {

TEST(ParseSemver, AcceptsAndRefuses) {
  for (const char* good : {"0.1.15", "1.2.3-beta.1", "1.2.3+build.5", "10.20.30-rc.1+meta"}) {
    Result<SemVer> parsed = parse_semver(good);
    ASSERT_TRUE(parsed) << good;
    EXPECT_EQ(parsed->to_string(), good);
  }
  for (const char* bad : {"", "1.2", "1.2.3.4", "01.2.3", "1.2.x", "v1.2.3", "1.2.3-", "1.2.3-01", "1..3"}) {
    EXPECT_FALSE(parse_semver(bad)) << bad;
  }
}

TEST(ParseSemver, OrdersByPrecedence) {
  // Each version must rank above its neighbour. "alpha.1" comes before "alpha.beta" because
  // numeric identifiers rank below others, and "beta.2" before "beta.11" because numbers compare
  // by value.
  const char* ascending[] = {"0.1.15", "0.1.16-alpha", "0.1.16-alpha.1", "0.1.16-alpha.beta", "0.1.16-beta.2",
                             "0.1.16-beta.11", "0.1.16", "0.2.0", "1.0.0"};
  for (std::size_t i = 1; i < std::size(ascending); ++i) {
    EXPECT_LT(*parse_semver(ascending[i - 1]), *parse_semver(ascending[i])) << ascending[i];
  }
  EXPECT_EQ(*parse_semver("1.0.0+a"), *parse_semver("1.0.0+b"));
}

}  // namespace
}  // namespace quillo::config

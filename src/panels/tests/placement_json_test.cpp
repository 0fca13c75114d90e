/*
 * Pins down which texts are accepted as a saved placement and what is written for one. Parsing is
 * tested with valid variants, with malformed texts and with each truncation of a valid text;
 * writing is tested by comparing exact output and by parsing it back. The default placement is the
 * exception to that round trip, because it has no screen point to store.
 */
#include "placement_json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quillo::panels {
namespace {

TEST(ParsePlacement, AcceptsBothFormsBothZoneFormsAndAnyNumbers) {
  struct Case {
    const char* text;
    Placement expected;
  } cases[] = {
      {R"({"zone":"left","screen":[720,450]})", {Zone::Left, {720, 450}}},
      {R"({"screen":[720.5,-450.25],"zone":"right"})", {Zone::Right, {720.5, -450.25}}},
      {R"(["bottom",[1e3,2E-1]])", {Zone::Bottom, {1000, 0.2}}},
      {R"({"zone":{"right":null},"screen":[0,0]})", {Zone::Right, {0, 0}}},
      {R"([{"left":null},[3,4]])", {Zone::Left, {3, 4}}},
      {" \t\r\n{ \"extra\" : {\"zone\":[1,{\"x\":null}],\"zone\":true} , \"zone\" : \"left\",\n"
       "  \"screen\" : [ -0 , 18446744073709551615 ], \"more\": \"text\" } \n",
       {Zone::Left, {0, 18446744073709551615.0}}},
      {R"({"zone":"\u006ceft","screen":[1,2]})", {Zone::Left, {1, 2}}},
  };
  for (const Case& c : cases) {
    const std::optional<Placement> parsed = parse_placement(c.text);
    ASSERT_TRUE(parsed) << c.text;
    EXPECT_EQ(*parsed, c.expected) << c.text;
  }
}

// The text must be one complete JSON value with a single zone and two numbers. Repeated keys are
// refused even when their values agree, and so are a byte order mark, a trailing vertical tab,
// which is not JSON whitespace, and a byte that is not valid UTF-8.
TEST(ParsePlacement, RefusesEveryOtherShape) {
  const char* refused[] = {
      "",
      "   ",
      "null",
      "\"left\"",
      "[]",
      R"({"zone":"left","zone":"left","screen":[1,2]})",
      R"({"zone":"left","screen":[1,2],"screen":[1,2]})",
      R"({"zone":"left"})",
      R"({"screen":[1,2]})",
      R"({})",
      R"(["left"])",
      R"(["left",[1,2],"right"])",
      R"({"zone":"LEFT","screen":[1,2]})",
      R"({"zone":"top","screen":[1,2]})",
      R"({"zone":"left","screen":[1,2]} x)",
      R"({"zone":"left","screen":[1,2]}{})",
      R"({"zone":"left","screen":[null,2]})",
      R"({"zone":"left","screen":[1]})",
      R"({"zone":"left","screen":[1,2,3]})",
      R"({"zone":"left","screen":["1",2]})",
      R"({"zone":"left","screen":{"x":1,"y":2}})",
      R"({"zone":{"left":null,"right":null},"screen":[1,2]})",
      R"({"zone":{"left":null,"left":null},"screen":[1,2]})",
      R"({"zone":{},"screen":[1,2]})",
      R"({"zone":{"left":0},"screen":[1,2]})",
      R"({"zone":{"Left":null},"screen":[1,2]})",
      R"({"zone":["left"],"screen":[1,2]})",
      R"({"zone":2,"screen":[1,2]})",
      R"([[1,2],"left"])",
      R"({"zone":"left","screen":[1,2],})",
      R"({"zone":"left","screen":[01,2]})",
      R"({"zone":"left","screen":[NaN,2]})",
      "\xEF\xBB\xBF{\"zone\":\"left\",\"screen\":[1,2]}",
      "{\"zone\":\"left\",\"screen\":[1,2]}\v",
      "{\"zone\":\"le\xFFt\",\"screen\":[1,2]}",
  };
  for (const char* text : refused) EXPECT_FALSE(parse_placement(text)) << text;
}

TEST(ParsePlacement, RefusesEveryCutOfAValidFile) {
  const std::string whole = R"({"zone":{"right":null},"other":[1,{"a":"b"}],"screen":[1.5,-2e2]})";
  ASSERT_TRUE(parse_placement(whole));
  // Stops one short of the full length; the final brace closes the outer object, so no shorter
  // prefix is complete.
  for (std::size_t length = 0; length < whole.size(); ++length) {
    EXPECT_FALSE(parse_placement(whole.substr(0, length))) << whole.substr(0, length);
  }
}

TEST(PlacementToJson, WritesTheCompactFormThatReadsBack) {
  EXPECT_EQ(placement_to_json({Zone::Left, {720, 450}}), R"({"zone":"left","screen":[720,450]})");
  EXPECT_EQ(placement_to_json(default_placement()), R"({"zone":"bottom","screen":[null,null]})");
  // NaN is written as null, which the parser refuses as a coordinate, so a written default does
  // not load as a placement.
  EXPECT_FALSE(parse_placement(placement_to_json(default_placement())));

  for (const Placement& placement : {Placement{Zone::Right, {0.1, -1e300}}, Placement{Zone::Bottom, {1.0 / 3, 5e-324}},
                                     Placement{Zone::Left, {-2560, 1439.5}}}) {
    const std::optional<Placement> back = parse_placement(placement_to_json(placement));
    ASSERT_TRUE(back) << placement_to_json(placement);
    // Compared without tolerance: the digits written must restore the same double, even for 1/3
    // and the smallest subnormal, 5e-324.
    EXPECT_EQ(*back, placement);
  }
}

TEST(DefaultPlacement, IsTheBottomOfNoScreen) {
  const Placement placement = default_placement();
  EXPECT_EQ(placement.zone, Zone::Bottom);
  // NaN is unequal even to itself, so comparing whole placements with == would fail here.
  EXPECT_TRUE(std::isnan(placement.screen.x));
  EXPECT_TRUE(std::isnan(placement.screen.y));
}

}  // namespace
}  // namespace quillo::panels

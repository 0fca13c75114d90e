#include "zone.h"

#include <gtest/gtest.h>

#include "zones_payload.h"

namespace quillo::panels {
namespace {

using platform::Point;
using platform::Rect;

const Rect kFrame{0, 0, 1440, 900};
const Rect kVisible{0, 0, 1440, 875};

TEST(ZoneOrigin, RestsTwelvePointsInsideTheVisibleFrameAtEachZone) {
  const Rect visible{100, 40, 1000, 700};
  struct Case {
    Zone zone;
    double width, height;
    Point origin;
  } cases[] = {
      {Zone::Bottom, 64, 32, {568, 52}},   {Zone::Left, 64, 32, {112, 374}},   {Zone::Right, 64, 32, {1024, 374}},
      {Zone::Bottom, 320, 32, {440, 52}},  {Zone::Left, 320, 32, {112, 374}},  {Zone::Right, 320, 32, {768, 374}},
      {Zone::Bottom, 292, 36, {454, 52}},  {Zone::Left, 292, 36, {112, 372}},  {Zone::Right, 292, 36, {796, 372}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(zone_origin(c.zone, visible, c.width, c.height), c.origin)
        << zone_name(c.zone) << " " << c.width << "x" << c.height;
  }
}

TEST(ZoneOrigin, AResizeKeepsThePillAnchoredToItsSide) {
  for (Zone zone : {Zone::Bottom, Zone::Left, Zone::Right}) {
    const Point small = zone_origin(zone, kVisible, 64, 32);
    const Point wide = zone_origin(zone, kVisible, 320, 32);
    EXPECT_EQ(small.y, wide.y) << zone_name(zone);
    const double small_anchor[] = {small.x + 32, small.x, small.x + 64};  // centre, left edge, right edge
    const double wide_anchor[] = {wide.x + 160, wide.x, wide.x + 320};
    const auto index = static_cast<std::size_t>(zone);
    EXPECT_EQ(small_anchor[index], wide_anchor[index]) << zone_name(zone);
  }
}

TEST(NearestZone, ChoosesByTheDistanceBetweenCentres) {
  // Target centres for a 64x32 pill on kVisible: bottom (720, 28), left (44, 437.5), right (1396, 437.5).
  struct Case {
    Point centre;
    Zone expected;
  } cases[] = {
      {{720, 28}, Zone::Bottom},
      {{720, 300}, Zone::Bottom},
      {{100, 437.5}, Zone::Left},
      {{1300, 500}, Zone::Right},
      {{1440, 900}, Zone::Right},
      {{-500, 437.5}, Zone::Left},
      // Equally far from bottom and left (the midpoint of their centres), farther from right: bottom.
      {{382, 232.75}, Zone::Bottom},
      // Equally far from left and right (the vertical middle line), farther from bottom: left.
      {{720, 2000}, Zone::Left},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(nearest_zone(kVisible, 64, 32, c.centre), c.expected) << c.centre.x << "," << c.centre.y;
  }
  // On a 148x120 visible frame the three centres (74, 28), (44, 60), (104, 60) are all
  // 30.0625 points from (74, 58.0625): bottom wins.
  EXPECT_EQ(nearest_zone({0, 0, 148, 120}, 64, 32, {74, 58.0625}), Zone::Bottom);
}

TEST(ZoneTargets, AreInTheOverlaysTopLeftCoordinates) {
  const auto targets = zone_targets(kFrame, kVisible, 64, 32);
  EXPECT_EQ(targets[0], (ZoneTarget{Zone::Bottom, 688, 856, 64, 32}));
  EXPECT_EQ(targets[1], (ZoneTarget{Zone::Left, 12, 446.5, 64, 32}));
  EXPECT_EQ(targets[2], (ZoneTarget{Zone::Right, 1364, 446.5, 64, 32}));
}

TEST(ZoneTargets, OnASecondScreenAreMeasuredFromThatScreensFrame) {
  // A screen to the right of the primary one, 200 points lower, with a 25-point bar at its top.
  const Rect frame{1440, -200, 1280, 800};
  const Rect visible{1440, -200, 1280, 775};
  const auto targets = zone_targets(frame, visible, 64, 32);
  EXPECT_EQ(targets[0], (ZoneTarget{Zone::Bottom, 608, 756, 64, 32}));
  EXPECT_EQ(targets[2], (ZoneTarget{Zone::Right, 1204, 396.5, 64, 32}));
}

TEST(ZonesPayload, IsCompactWithKeysInOrderAndNullForNonFiniteNumbers) {
  EXPECT_EQ(zones_payload(zone_targets(kFrame, kVisible, 64, 32), Zone::Left),
            R"({"targets":[{"zone":"bottom","x":688,"y":856,"width":64,"height":32},)"
            R"({"zone":"left","x":12,"y":446.5,"width":64,"height":32},)"
            R"({"zone":"right","x":1364,"y":446.5,"width":64,"height":32}],"active":"left"})");
  auto targets = zone_targets(kFrame, kVisible, 64, 32);
  targets[1].x = std::numeric_limits<double>::infinity();
  targets[2].y = std::numeric_limits<double>::quiet_NaN();
  const std::string payload = zones_payload(targets, Zone::Right);
  EXPECT_NE(payload.find(R"({"zone":"left","x":null,"y":446.5)"), std::string::npos) << payload;
  EXPECT_NE(payload.find(R"({"zone":"right","x":1364,"y":null,)"), std::string::npos) << payload;
}

}  // namespace
}  // namespace quillo::panels

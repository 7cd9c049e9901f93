#include "common/vcl/monitor_fit.h"

#include <gtest/gtest.h>

namespace nomiku {
namespace {

// Monitor 1 at the origin, monitor 2 to its right; both with a taskbar of 40 pixels.
const std::vector<WorkArea> kTwoMonitors = {{0, 0, 1920, 1040}, {1920, 0, 3200, 984}};

struct FitCase {
  const char* what;
  int left, top, width, height;
  int expected_left, expected_top;
};

class FitToWorkAreasTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitToWorkAreasTest, MovesIntoTheRightWorkArea) {
  const FitCase& c = GetParam();
  FittedPosition p = FitToWorkAreas(c.left, c.top, c.width, c.height, kTwoMonitors);
  EXPECT_EQ(p.left, c.expected_left) << c.what;
  EXPECT_EQ(p.top, c.expected_top) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FitToWorkAreasTest,
    ::testing::Values(
        FitCase{"inside stays", 52, 47, 430, 213, 52, 47},
        FitCase{"no monitor holds centre or corner", 5000, 5000, 430, 213, 0, 0},
        FitCase{"negative, nowhere", -3000, -3000, 430, 213, 0, 0},
        FitCase{"over the right edge by 50 moves left by 50", 1540, 100, 430, 213, 1490, 100},
        FitCase{"touching the right and bottom edges stays", 1490, 827, 430, 213, 1490, 827},
        FitCase{"over the bottom edge", 100, 900, 430, 213, 100, 827},
        FitCase{"wider than the work area goes to its left edge", 100, 100, 2000, 213, 0, 100},
        FitCase{"centre on monitor 2, corner on monitor 1", 1800, 100, 430, 213, 1920, 100},
        FitCase{"centre outside, corner on monitor 1", 1000, 1000, 430, 213, 1000, 827},
        FitCase{"above the top edge", 100, -20, 430, 213, 100, 0},
        FitCase{"corner on monitor 1, centre below monitor 2", 1900, 900, 430, 213, 1490, 827}));

TEST(FitToWorkAreas, NoMonitorsPutsTheWindowAtTheOrigin) {
  FittedPosition p = FitToWorkAreas(52, 47, 430, 213, {});
  EXPECT_EQ(p.left, 0);
  EXPECT_EQ(p.top, 0);
}

}  // namespace
}  // namespace nomiku

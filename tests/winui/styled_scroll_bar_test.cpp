// The styled scroll bar's geometry: arrows, thumb size and thumb position.
#include "winui/styled_scroll_bar.h"

#include <gtest/gtest.h>

namespace winui {
namespace {

TEST(StyledScrollBar, ThumbFollowsTheFirstVisibleItem) {
  // 20 items, 6 visible, a strip 16 wide and 100 high: arrows 16, track 68, thumb 68*6/20 = 20.
  ScrollBarLayout first = LayOutScrollBar(20, 6, 0, 16, 100);
  EXPECT_TRUE(first.enabled);
  EXPECT_EQ(first.arrow, 16);
  EXPECT_EQ(first.thumb_top, 16);
  EXPECT_EQ(first.thumb_bottom, 36);
  ScrollBarLayout last = LayOutScrollBar(20, 6, 14, 16, 100);
  EXPECT_EQ(last.thumb_bottom, 100 - 16);
  EXPECT_EQ(last.thumb_bottom - last.thumb_top, 20);
  ScrollBarLayout middle = LayOutScrollBar(20, 6, 7, 16, 100);
  EXPECT_EQ(middle.thumb_top, 16 + 24);
  // A top index past the end (the list scrolled while shrinking) stays at the end.
  EXPECT_EQ(LayOutScrollBar(20, 6, 40, 16, 100).thumb_bottom, 84);
}

TEST(StyledScrollBar, EdgeCases) {
  struct Case {
    int count, visible, top, width, height;
    bool enabled;
    int arrow, thumb_length;
  };
  const Case cases[] = {
      {0, 6, 0, 16, 100, false, 16, 0},    // empty list
      {6, 6, 0, 16, 100, false, 16, 0},    // everything visible
      {1000, 6, 0, 16, 100, true, 16, 8},  // long list: the thumb keeps a size to grab
      {20, 6, 0, 16, 20, false, 10, 0},    // no room for a track: arrows share the height
      {20, 6, 0, 24, 150, true, 24, 31},   // a wider bar (high DPI): 102*6/20, rounded
  };
  for (const Case& c : cases) {
    ScrollBarLayout layout = LayOutScrollBar(c.count, c.visible, c.top, c.width, c.height);
    EXPECT_EQ(layout.enabled, c.enabled) << c.count << "/" << c.height;
    EXPECT_EQ(layout.arrow, c.arrow) << c.count << "/" << c.height;
    EXPECT_EQ(layout.thumb_bottom - layout.thumb_top, c.thumb_length) << c.count;
  }
}

}  // namespace
}  // namespace winui

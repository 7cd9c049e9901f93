// Button results and countdown texts of the timed message dialog.
#include <gtest/gtest.h>

#include "common/vcl/timed_dialog_text.h"

namespace nomiku {
namespace {

TEST(TimedDialogTextTest, ModalResultOfEachButtonKind) {
  // Indexed by button kind, so it must hold at least kButtonKindCount entries. Kinds outside the
  // range answer 0, as the checks after the loop show.
  const int expected[] = {6, 7, 1, 2, 3, 4, 5, 12, 13, 14, 9, 8};
  for (int kind = 0; kind < kButtonKindCount; ++kind) {
    EXPECT_EQ(ModalResultOfButton(kind), expected[kind]) << kind;
  }
  EXPECT_EQ(ModalResultOfButton(12), 0);
  EXPECT_EQ(ModalResultOfButton(-1), 0);
  // The set holds one bit per kind: bits 2 and 3 make 0x000C.
  EXPECT_EQ(MsgDlgButtons({mbOK, mbCancel}), 0x000C);
  EXPECT_TRUE(HasButton(MsgDlgButtons({mbHelp}), mbHelp));
  EXPECT_FALSE(HasButton(MsgDlgButtons({mbHelp}), mbOK));
}

TEST(TimedDialogTextTest, NoticeInBothLanguages) {
  EXPECT_EQ(CountdownNotice(10, true), u"\n\n10秒後に自動で閉じます");
  EXPECT_EQ(CountdownNotice(10, false), u"\n\nThis dialog closes after 10 seconds.");
  EXPECT_EQ(CountdownNotice(1, false), u"\n\nThis dialog closes after 1 seconds.");
}

TEST(TimedDialogTextTest, CaptionCountsDown) {
  EXPECT_EQ(CountdownCaption(u"Information", 10), u"Information (remain 10 sec)");
  EXPECT_EQ(CountdownCaption(u"", 0), u" (remain 0 sec)");
  const uint32_t start = 0xFFFFF000u;  // the tick counter wraps during the countdown
  EXPECT_EQ(RemainingSeconds(start, 10000, start), 10u);
  EXPECT_EQ(RemainingSeconds(start, 10000, start + 1003), 9u);
  // The seconds are rounded to the nearest: about 490 ms left shows 0 and about 510 ms shows 1, so
  // the caption reaches 0 roughly half a second before the time is up. The counter wraps 4096 ms
  // after start, so both checks lie beyond it.
  EXPECT_EQ(RemainingSeconds(start, 10000, start + 9510), 0u);
  EXPECT_EQ(RemainingSeconds(start, 10000, start + 9490), 1u);
}

}  // namespace
}  // namespace nomiku

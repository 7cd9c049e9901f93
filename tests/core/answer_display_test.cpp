/*
 * Checks the texts made from one calculated answer: the grouped or hexadecimal form for display,
 * the 15-digit form for insertion, and the exact form for copying or for continuing with an
 * operator key. The caller passes the decimal separator, and for display the thousands separator
 * too, so results do not depend on the system locale. The error value travels as an ordinary
 * double, and each of these functions turns it into an empty optional instead of a number.
 */
#include "app/core/answer_display.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>

#include "app/core/eval_error_value.h"

namespace nomiku {
namespace {

TEST(EvalErrorValueTest, IsTheAgreedValue) {
  // Compares the bits, because a value that is merely close would not be the agreed one. NaN must
  // not count as this error.
  EXPECT_EQ(std::bit_cast<std::uint64_t>(kEvalErrorValue), 0x59ABC3A7C0EE5450u);
  EXPECT_NEAR(kEvalErrorValue, 9.176871e+123, 1e117);
  EXPECT_TRUE(IsEvalError(kEvalErrorValue));
  EXPECT_FALSE(IsEvalError(std::numeric_limits<double>::quiet_NaN()));
}

TEST(AnswerDisplayTest, PicksTheFormBySwitchAndDigits) {
  EXPECT_EQ(AnswerDisplayText(0, false, 15, u'.', u','), u"0");
  EXPECT_EQ(AnswerDisplayText(0, true, 15, u'.', u','), u"0x0000");
  EXPECT_EQ(AnswerDisplayText(1234567.5, false, 15, u'.', u','), u"1,234,567.5");
  EXPECT_EQ(AnswerDisplayText(1234567.5, false, 15, u',', u'.'), u"1.234.567,5");
  // A half is rounded away from zero here: 2.5 gives 3, where rounding to even would give 2.
  EXPECT_EQ(AnswerDisplayText(2.5, false, 0, u'.', u','), u"3");
  EXPECT_EQ(AnswerDisplayText(1234.4, false, 0, u'.', u','), u"1,234");
  EXPECT_EQ(AnswerDisplayText(255, true, 0, u'.', u','), u"0x00FF");
  // 1 to 14: that many decimals, trailing zeros kept; 15 and 16: the full form.
  EXPECT_EQ(AnswerDisplayText(1234.5, false, 2, u'.', u','), u"1,234.50");
  EXPECT_EQ(AnswerDisplayText(1234.5, false, 2, u',', u'.'), u"1.234,50");
  EXPECT_EQ(AnswerDisplayText(1.0 / 3, false, 1, u'.', u','), u"0.3");
  EXPECT_EQ(AnswerDisplayText(1.0 / 3, false, 14, u'.', u','), u"0.33333333333333");
  EXPECT_EQ(AnswerDisplayText(1.0 / 3, false, 15, u'.', u','), u"0.333333333333333");
  for (double value : {1.0 / 3, 1234567.891, -2.5e100, 1e-7}) {
    EXPECT_EQ(AnswerDisplayText(value, false, 16, u'.', u','),
              AnswerDisplayText(value, false, 15, u'.', u','));
  }
  EXPECT_TRUE(IsDigitBoxEnabled(false));
  EXPECT_FALSE(IsDigitBoxEnabled(true));
}

TEST(AnswerDisplayTest, ErrorLeavesTheBoxAndInsertsNothing) {
  EXPECT_FALSE(AnswerDisplayText(kEvalErrorValue, false, 15, u'.', u',').has_value());
  EXPECT_FALSE(AnswerDisplayText(kEvalErrorValue, true, 0, u'.', u',').has_value());
  EXPECT_FALSE(AnswerInsertionText(kEvalErrorValue, u'.').has_value());
}

// The largest double shows why 15 digits are not enough everywhere: 1.7976931348623157E308 would
// round up to 1.79769313486232E308, which is beyond the range and reads back as infinity. That
// answer therefore gets 17 digits.
TEST(AnswerDisplayTest, InsertionIsAlwaysTheGeneralForm) {
  EXPECT_EQ(AnswerInsertionText(0, u'.'), u"0");
  EXPECT_EQ(AnswerInsertionText(1.0 / 3, u'.'), u"0.333333333333333");
  EXPECT_EQ(AnswerInsertionText(1.0 / 3, u','), u"0,333333333333333");
  EXPECT_EQ(AnswerInsertionText(1234567.5, u'.'), u"1234567.5");
  // At the top of the range, a text that reads back as the answer, not as infinity.
  EXPECT_EQ(AnswerInsertionText(-std::numeric_limits<double>::max(), u','),
            u"-1,7976931348623157E308");
}

TEST(AnswerDisplayTest, CopyIsThePlainExactNumberOrTheHexadecimalText) {
  // Sixteen digits and no grouping, where the display form would stop at 15 digits and insert
  // thousands separators.
  EXPECT_EQ(AnswerCopyText(1234567.0 / 3, false, u'.'), u"411522.3333333333");
  EXPECT_EQ(AnswerCopyText(-1234.5, false, u','), u"-1234,5");
  EXPECT_EQ(AnswerCopyText(255, true, u'.'), u"0x00FF");
  EXPECT_FALSE(AnswerCopyText(kEvalErrorValue, false, u'.').has_value());
}

TEST(AnswerDisplayTest, OperatorKeysContinueFromTheExactAnswer) {
  for (char16_t key : u"+-*/^!%") {
    // The loop over a string literal also visits its terminating NUL, which is not a key to test.
    if (key) EXPECT_TRUE(IsContinuationKey(key)) << static_cast<int>(key);
  }
  for (char16_t key : u"0a.(=|e ") {
    if (key) EXPECT_FALSE(IsContinuationKey(key)) << static_cast<int>(key);
  }
  EXPECT_EQ(ContinuationText(108, u'.'), u"108");
  EXPECT_EQ(ContinuationText(1.0 / 3, u','), u"0,3333333333333333");
  EXPECT_FALSE(ContinuationText(kEvalErrorValue, u'.').has_value());
  // Infinity is not the error value, but it has no number text to continue from either, so the
  // result is empty as well.
  EXPECT_FALSE(ContinuationText(std::numeric_limits<double>::infinity(), u'.').has_value());
}

}  // namespace
}  // namespace nomiku

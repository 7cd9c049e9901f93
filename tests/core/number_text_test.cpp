/*
 * Checks the number formatters against tables of values and texts, with most cases placed where
 * the output changes: at rounding ties, at the switch to scientific form, around zero and at the
 * ends of the range. The decimal formatters run twice per case, with "." and then with "," as the
 * decimal separator, and Swapped derives the second text from the first. Hexadecimal texts have no
 * separators to swap, so they are checked once.
 */
#include "app/core/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "common/text/wide_text.h"

namespace nomiku {
namespace {

struct NumberCase {
  double value;
  const char* text;  // with "." as decimal and "," as thousands separator
};

// The same text under a locale that swaps the two separators.
std::u16string Swapped(const char* text) {
  std::u16string out = FromUtf8(text);
  // One pass with an else branch, so that a character already changed is not changed back:
  // "1,234.5" becomes "1.234,5". Replacing one separator after the other would leave a single
  // kind.
  for (char16_t& c : out) {
    if (c == u'.') {
      c = u',';
    } else if (c == u',') {
      c = u'.';
    }
  }
  return out;
}

TEST(FormatGeneralTest, WritesFifteenSignificantDigits) {
  // The form is chosen after rounding. 999999999999999.9 rounds up to sixteen digits and is
  // written "1E15", while 9.9999999999999995e-5 rounds up to 0.0001 and stays in fixed form.
  // Negative zero loses its sign.
  const NumberCase cases[] = {
      {3, "3"},
      {0.1 + 0.2, "0.3"},
      {1.0 / 3, "0.333333333333333"},
      {2.0 / 3, "0.666666666666667"},
      {0.0001, "0.0001"},
      {0.00001, "1E-5"},
      {123456789012345, "123456789012345"},
      {1e15, "1E15"},
      {-2.5e100, "-2.5E100"},
      {999999999999999.9, "1E15"},
      {0.0, "0"},
      {-0.0, "0"},
      {1e20, "1E20"},
      {1.5e-7, "1.5E-7"},
      {-3, "-3"},
      {0.5, "0.5"},
      {100, "100"},
      {1234567.5, "1234567.5"},
      {0.000099999999999999999, "0.0001"},
      {9.9999999999999995e-5, "0.0001"},
      {2 * 3.141592653589793, "6.28318530717959"},
      {std::numeric_limits<double>::max(), "1.79769313486232E308"},
      {std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324"},
      // An exact tie at the sixteenth digit rounds up, not to even.
      {100000000000000.5, "100000000000001"},
      {100000000000000.25, "100000000000000"},
      {0.125, "0.125"},
      {1.0000000000000025, "1"},
      {1234567890123455, "1.23456789012346E15"},
      {1234567890123445, "1.23456789012345E15"},
      {std::nan(""), "NAN"},
      {std::numeric_limits<double>::infinity(), "INF"},
      {-std::numeric_limits<double>::infinity(), "-INF"},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FormatGeneral(c.value, u'.'), FromUtf8(c.text));
    EXPECT_EQ(FormatGeneral(c.value, u','), Swapped(c.text));
  }
}

TEST(FormatGroupedNumberTest, GroupsTheDigitsOfTheGeneralForm) {
  // Only the whole part is grouped, and scientific form is left as it is. The limit of fifteen
  // digits still holds: 12345.678901234567 has five whole digits and so keeps ten decimals.
  const NumberCase cases[] = {
      {1234567.5, "1,234,567.5"},
      {-1234.25, "-1,234.25"},
      {123456789012345, "123,456,789,012,345"},
      {1e15, "1E15"},
      {0.00001, "1E-5"},
      {1.0 / 3, "0.333333333333333"},
      {0, "0"},
      {999, "999"},
      {1000, "1,000"},
      {-999999.5, "-999,999.5"},
      {12345.678901234567, "12,345.6789012346"},
      {0.0001, "0.0001"},
      {std::nan(""), "NAN"},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FormatGroupedNumber(c.value, u'.', u','), FromUtf8(c.text));
    EXPECT_EQ(FormatGroupedNumber(c.value, u',', u'.'), Swapped(c.text));
  }
}

TEST(FormatFixedGroupedTest, RoundsToTheGivenDecimals) {
  struct FixedCase {
    double value;
    int decimals;
    const char* text;
  };
  // Fifteen significant digits remain the limit, and zeros fill the remaining decimals:
  // 12345678.123456789 has eight whole digits, so seven decimals are real and three of the ten are
  // zeros. Negative decimals count as 0. A value that reaches 1E15 by rounding takes the
  // scientific form.
  const FixedCase cases[] = {
      {2.5, 0, "3"},
      {-2.5, 0, "-3"},
      {1234.4, 0, "1,234"},
      {1e20, 0, "1E20"},
      {0.4, 0, "0"},
      {-0.4, 0, "0"},  // a negative value that rounds to zero has no sign
      {0.5, 0, "1"},
      {0.04, 0, "0"},
      {999.5, 0, "1,000"},
      {999999999999999.4, 0, "999,999,999,999,999"},
      {999999999999999.5, 0, "1E15"},
      {1.005, 2, "1.00"},  // the double is 1.00499999999999989...: rounding sees the exact value
      {0.125, 2, "0.13"},  // an exact tie rounds up
      {3, 4, "3.0000"},
      {0, 3, "0.000"},
      {-0.0004, 3, "0.000"},
      {-0.0005, 3, "-0.001"},
      {1234.5678, 2, "1,234.57"},
      {1.0 / 3, 20, "0.33333333333333300000"},
      {12345678.123456789, 10, "12,345,678.1234568000"},
      {5, -2, "5"},
      {std::numeric_limits<double>::infinity(), 2, "INF"},
  };
  for (const FixedCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FormatFixedGrouped(c.value, c.decimals, u'.', u','), FromUtf8(c.text));
    EXPECT_EQ(FormatFixedGrouped(c.value, c.decimals, u',', u'.'), Swapped(c.text));
  }
}

TEST(FormatHexGroupsTest, WritesRoundedSixtyFourBitGroups) {
  // Halves round towards positive infinity: 2.5 gives 3 but -2.5 gives -2, where
  // FormatFixedGrouped gives -3. Negative results are shown as 64-bit two's complement and so fill
  // all four groups. NaN, infinities and values outside the signed 64-bit range share the pattern
  // of the smallest integer. 4503599627370497 is odd and so large that adding 0.5 would round to
  // the next even number, which the expected final 1 rules out.
  const NumberCase cases[] = {
      {0, "0x0000"},
      {255, "0x00FF"},
      {65535, "0xFFFF"},
      {65536, "0x0001 0000"},
      {4294967295.0, "0xFFFF FFFF"},
      {4294967296.0, "0x0001 0000 0000"},
      {281474976710655.0, "0xFFFF FFFF FFFF"},
      {281474976710656.0, "0x0001 0000 0000 0000"},
      {2.4, "0x0002"},
      {2.5, "0x0003"},
      {-0.4, "0x0000"},
      {-0.5, "0x0000"},
      {-0.6, "0xFFFF FFFF FFFF FFFF"},
      {-1, "0xFFFF FFFF FFFF FFFF"},
      {-2.5, "0xFFFF FFFF FFFF FFFE"},
      {-2.6, "0xFFFF FFFF FFFF FFFD"},
      {0.49999999999999994, "0x0000"},  // just below one half: no rounding error of x + 0.5
      {4503599627370497.0, "0x0010 0000 0000 0001"},
      {9223372036854774784.0, "0x7FFF FFFF FFFF FC00"},
      {-9223372036854775808.0, "0x8000 0000 0000 0000"},
      {9223372036854775808.0, "0x8000 0000 0000 0000"},
      {1e30, "0x8000 0000 0000 0000"},
      {-1e30, "0x8000 0000 0000 0000"},
      {std::nan(""), "0x8000 0000 0000 0000"},
      {std::numeric_limits<double>::infinity(), "0x8000 0000 0000 0000"},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FormatHexGroups(c.value), FromUtf8(c.text));
  }
}

}  // namespace
}  // namespace nomiku

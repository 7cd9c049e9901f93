// The digit box's rounding: fixed-decimal texts under each rule, and the rounded value itself.
#include "app/core/decimal_rounding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "app/core/answer_display.h"
#include "app/core/eval_error_value.h"
#include "app/core/number_parse.h"
#include "app/core/number_text.h"

namespace nomiku {
namespace {

constexpr RoundingRule kHalf = RoundingRule::kHalfAwayFromZero;
constexpr RoundingRule kDown = RoundingRule::kTowardZero;
constexpr RoundingRule kUp = RoundingRule::kAwayFromZero;

std::string Ascii(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// What the answer box shows for `value` at `decimals` under `rule`.
std::string Shown(double value, int decimals, RoundingRule rule) {
  const double answer = ShownAnswer(value, false, decimals, rule);
  return Ascii(*AnswerDisplayText(answer, false, decimals, u'.', u','));
}

struct Case {
  double value;
  int decimals;
  const char* half;  // 四捨五入
  const char* down;  // 切り捨て
  const char* up;    // 切り上げ
};

TEST(DecimalRoundingTest, FixedDecimalTextsUnderEachRule) {
  const Case cases[] = {
      // Trailing zeros kept, grouping.
      {1234.5, 2, "1,234.50", "1,234.50", "1,234.50"},
      {0, 3, "0.000", "0.000", "0.000"},
      // Halves on the decimal form, not on the binary digits below it: 2.675, 1.005, 1.45,
      // 9.995 and 99999.995 all lie a little below their halves as doubles.
      {2.675, 2, "2.68", "2.67", "2.68"},
      {1.005, 2, "1.01", "1.00", "1.01"},
      {1.45, 1, "1.5", "1.4", "1.5"},
      {9.995, 2, "10.00", "9.99", "10.00"},
      {99999.995, 2, "100,000.00", "99,999.99", "100,000.00"},
      {0.125, 2, "0.13", "0.12", "0.13"},
      {2.5, 0, "3", "2", "3"},
      // Binary noise above the decimal form never rounds up: 1980 * 1.1 as x87 computes it.
      {2178.0000000000005, 0, "2,178", "2,178", "2,178"},
      {0.1 + 0.2, 14, "0.30000000000000", "0.30000000000000", "0.30000000000000"},
      {1.0 / 3, 14, "0.33333333333333", "0.33333333333333", "0.33333333333334"},
      {2.0 / 3, 5, "0.66667", "0.66666", "0.66667"},
      {1.0 / 7, 1, "0.1", "0.1", "0.2"},
      // Negative values round by magnitude; one that rounds to zero has no sign.
      {-0.125, 2, "-0.13", "-0.12", "-0.13"},
      {-2.5, 0, "-3", "-2", "-3"},
      {-1234567.891, 1, "-1,234,567.9", "-1,234,567.8", "-1,234,567.9"},
      {-0.0004, 3, "0.000", "0.000", "-0.001"},
      {0.0005, 3, "0.001", "0.000", "0.001"},
      {-1e-20, 2, "0.00", "0.00", "-0.01"},
      {5e-324, 14, "0.00000000000000", "0.00000000000000", "0.00000000000001"},
      // Near the double's precision: only 15 significant digits take part.
      {123456789012.3456, 2, "123,456,789,012.35", "123,456,789,012.34", "123,456,789,012.35"},
      {123456789012.3456, 5, "123,456,789,012.34600", "123,456,789,012.34600",
       "123,456,789,012.34600"},
      {123456789012345.6, 1, "123,456,789,012,346.0", "123,456,789,012,346.0",
       "123,456,789,012,346.0"},
      {999999999999999.4, 0, "999,999,999,999,999", "999,999,999,999,999", "999,999,999,999,999"},
      // Huge values have no decimals to round: the general form.
      {999999999999999.9, 2, "1E15", "1E15", "1E15"},
      {1e20, 5, "1E20", "1E20", "1E20"},
      {-2.5e100, 14, "-2.5E100", "-2.5E100", "-2.5E100"},
      {std::numeric_limits<double>::max(), 3, "1.79769313486232E308", "1.79769313486232E308",
       "1.79769313486232E308"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " to " << c.decimals);
    EXPECT_EQ(Shown(c.value, c.decimals, kHalf), c.half);
    EXPECT_EQ(Shown(c.value, c.decimals, kDown), c.down);
    EXPECT_EQ(Shown(c.value, c.decimals, kUp), c.up);
  }
}

TEST(DecimalRoundingTest, TheAnswerIsTheRoundedDecimal) {
  EXPECT_EQ(RoundDecimals(2.675, 2, kHalf), 2.68);
  EXPECT_EQ(RoundDecimals(2178.0000000000005, 0, kUp), 2178.0);
  EXPECT_EQ(RoundDecimals(2178.0000000000005, 0, kDown), 2178.0);
  EXPECT_EQ(RoundDecimals(0.1 + 0.2, 2, kUp), 0.3);
  EXPECT_EQ(RoundDecimals(1.0 / 3, 4, kUp), 0.3334);
  EXPECT_EQ(RoundDecimals(-1234.5678, 2, kDown), -1234.56);
  // Zero comes back as +0, so that nothing shows or inserts a "-0".
  EXPECT_FALSE(std::signbit(RoundDecimals(-0.0004, 3, kDown)));
  EXPECT_TRUE(std::isnan(RoundDecimals(std::nan(""), 2, kUp)));
  EXPECT_EQ(RoundDecimals(-INFINITY, 2, kUp), -INFINITY);
  // A negative place count is a whole number.
  EXPECT_EQ(RoundDecimals(7.5, -3, kHalf), 8.0);
}

TEST(DecimalRoundingTest, ShownAnswerRoundsOnlyWhereTheDigitBoxRounds) {
  EXPECT_EQ(ShownAnswer(2.675, false, 2, kHalf), 2.68);
  EXPECT_EQ(ShownAnswer(2.675, false, 15, kHalf), 2.675);
  EXPECT_EQ(ShownAnswer(2.675, false, 16, kDown), 2.675);
  EXPECT_EQ(ShownAnswer(2.675, true, 2, kHalf), 2.675);
  EXPECT_EQ(ShownAnswer(kEvalErrorValue, false, 0, kUp), kEvalErrorValue);
  // The full form's digits: 15 and 16 show the same text.
  for (double value : {1.0 / 3, 1234567.891, -2.5e100, 1e-7}) {
    EXPECT_EQ(Shown(value, 15, kUp), Shown(value, 16, kDown));
  }
}

TEST(DecimalRoundingTest, SettingsOutsideTheRulesAreTheDefault) {
  EXPECT_EQ(RoundingRuleFromSetting(0), kHalf);
  EXPECT_EQ(RoundingRuleFromSetting(1), kDown);
  EXPECT_EQ(RoundingRuleFromSetting(2), kUp);
  EXPECT_EQ(RoundingRuleFromSetting(3), kHalf);
  EXPECT_EQ(RoundingRuleFromSetting(-1), kHalf);
}

// The 15-digit form of `value` as an integer and a power of ten, from the general form.
struct Decimal15 {
  std::int64_t mantissa = 0;  // no sign
  int exponent = 0;
};
Decimal15 FifteenDigits(double value) {
  std::string text = Ascii(FormatGeneral(std::fabs(value)));
  Decimal15 d;
  const size_t e = text.find('E');
  if (e != std::string::npos) {
    d.exponent = std::stoi(text.substr(e + 1));
    text.resize(e);
  }
  const size_t point = text.find('.');
  if (point != std::string::npos) {
    d.exponent -= static_cast<int>(text.size() - point - 1);
    text.erase(point, 1);
  }
  d.mantissa = std::stoll(text);
  return d;
}

// Rounds the 15-digit form to `decimals` places in integer arithmetic and writes it with
// exactly that many decimals, no grouping, no sign for zero.
std::string ReferenceText(double value, int decimals, RoundingRule rule) {
  const Decimal15 d = FifteenDigits(value);
  // The result in units of 10^-decimals, as the digits of a whole number.
  std::uint64_t units = d.mantissa;
  int zeros = 0;
  if (d.exponent < -decimals) {
    const int shift = -decimals - d.exponent;
    // Beyond 18 places every digit is dropped, and lies below half of the last kept place.
    std::uint64_t unit = 1;
    for (int i = 0; i < std::min(shift, 19); ++i) unit *= 10;
    const std::uint64_t quotient = shift > 18 ? 0 : units / unit;
    const std::uint64_t remainder = shift > 18 ? units : units % unit;
    bool up = false;
    if (rule == kUp) up = remainder != 0;
    if (rule == kHalf) up = shift <= 18 && remainder >= unit - remainder;
    units = quotient + (up ? 1 : 0);
  } else {
    zeros = d.exponent + decimals;
  }
  std::string digits = units == 0 ? "" : std::to_string(units) + std::string(zeros, '0');
  if (digits.size() < static_cast<size_t>(decimals) + 1)
    digits.insert(0, decimals + 1 - digits.size(), '0');
  if (decimals > 0) digits.insert(digits.size() - decimals, ".");
  if (value < 0 && units != 0) digits.insert(digits.begin(), '-');
  return digits;
}

// Against integer arithmetic on the 15-digit form, over many magnitudes: the text shown, and
// that the shown text reads back as the answer.
TEST(DecimalRoundingTest, AgreesWithIntegerRoundingOfTheFifteenDigits) {
  std::mt19937_64 random(20270104);
  std::uniform_real_distribution<double> mantissa(1.0, 10.0);
  std::uniform_int_distribution<int> exponent(-20, 14);
  std::uniform_int_distribution<int> places(0, 14);
  for (int i = 0; i < 20000; ++i) {
    double value = mantissa(random) * std::pow(10.0, exponent(random));
    // Some values exactly on a half of their last places, as typed prices are.
    if (i % 4 == 0) value = std::round(value * 1000) / 1000 + 0.0005;
    if (i % 2 == 1) value = -value;
    const int decimals = places(random);
    for (RoundingRule rule : {kHalf, kDown, kUp}) {
      const double answer = ShownAnswer(value, false, decimals, rule);
      if (std::fabs(answer) >= 1e15) continue;  // shown in the general form
      std::string shown = Ascii(*AnswerDisplayText(answer, false, decimals, u'.', u','));
      std::erase(shown, ',');
      ASSERT_EQ(shown, ReferenceText(value, decimals, rule))
          << value << " to " << decimals << ", rule " << static_cast<int>(rule);
      const std::optional<double> back =
          ParseNumberText(std::u16string(shown.begin(), shown.end()), u'.');
      ASSERT_TRUE(back.has_value());
      ASSERT_EQ(*back, answer) << shown;
    }
  }
}

}  // namespace
}  // namespace nomiku

/*
 * Checks ParseNumberText in two ways: against a table of texts with their expected doubles, and by
 * reading back what FormatGeneral writes. Text that is no number gives an empty optional, while a
 * finite number too large for a double gives the largest double of its sign.
 */
#include "app/core/number_parse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "app/core/number_text.h"
#include "common/text/wide_text.h"

namespace nomiku {
namespace {

constexpr double kLargest = std::numeric_limits<double>::max();

TEST(ParseNumberTextTest, ReadsTheTextsOfTheGeneralForm) {
  const struct {
    const char16_t* text;
    char16_t decimal;
    std::optional<double> expected;
  } cases[] = {
      {u"2.5", u'.', 2.5},
      {u"2,5", u',', 2.5},
      {u"2,5", u'.', 2.5},  // written under the other locale
      {u"-1.5E-7", u'.', -1.5e-7},
      {u"1e20", u'.', 1e20},
      {u"+3", u'.', 3},
      {u"0.0001", u'.', 0.0001},
      {u"4.94065645841247E-324", u'.', 4.94065645841247e-324},
      {u"1.79769313486231E308", u'.', 1.79769313486231e308},
      // Fifteen digits of the largest doubles round above them: they read back as the largest.
      {u"1.79769313486232E308", u'.', kLargest},
      {u"-1.79769313486232E308", u'.', -kLargest},
      {u"1,79769313486232E308", u',', kLargest},
      {u"179769313486232E294", u'.', kLargest},
      {u"0.000179769313486232E312", u'.', kLargest},
      {u"1E400", u'.', kLargest},
      {u"1E-400", u'.', std::nullopt},  // below the range: not a value this program writes
      {u"", u'.', std::nullopt},
      {u"abc", u'.', std::nullopt},
      {u"1.5.5", u'.', std::nullopt},
      {u"1 000", u'.', std::nullopt},
      {u"1E", u'.', std::nullopt},
      {u"E5", u'.', std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.text));
    EXPECT_EQ(ParseNumberText(c.text, c.decimal), c.expected);
  }
  // NaN is unequal even to itself, so it cannot stand in the table, which compares with ==.
  EXPECT_TRUE(std::isnan(*ParseNumberText(u"NAN", u'.')));
  // A written infinity stays infinite, unlike 1E400 above.
  EXPECT_EQ(ParseNumberText(u"-INF", u'.'), -std::numeric_limits<double>::infinity());
}

TEST(ParseNumberTextTest, EveryGeneralFormReadsBackNearItsValue) {
  for (double value : {kLargest, -kLargest, std::nextafter(kLargest, 0.0), 1e308, 1.0 / 3}) {
    for (char16_t decimal : {u'.', u','}) {
      const std::u16string text = FormatGeneral(value, decimal);
      SCOPED_TRACE(ToUtf8(text));
      const std::optional<double> back = ParseNumberText(text, decimal);
      ASSERT_TRUE(back.has_value());
      // The texts are compared, not the doubles: fifteen digits do not identify every double. 1.0
      // / 3 comes back as 0.333333333333333, a slightly different value with the same text.
      EXPECT_EQ(FormatGeneral(*back, decimal), text);
    }
  }
}

}  // namespace
}  // namespace nomiku

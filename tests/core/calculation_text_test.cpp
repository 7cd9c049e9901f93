#include "app/core/calculation_text.h"

#include <gtest/gtest.h>

#include <string>

#include "app/core/input_fold.h"
#include "common/text/wide_text.h"

namespace nomiku {
namespace {

TEST(FoldInputTextTest, InputMethodFormsBecomeAscii) {
  struct Case {
    const char16_t* text;
    const char16_t* result;
  };
  const Case cases[] = {
      {u"１２３＋４", u"123+4"},  // １２３＋４
      {u"2×3", u"2*3"},           // 2×3
      {u"(100 + ５"
       u"0)",
       u"(100 + 50)"},                   // ５ among ASCII
      {u"6÷2−1", u"6/2-1"},              // ÷ and the minus sign
      {u"ａ＝２", u"a=2"},               // ａ＝２
      {u"1　2", u"1 2"},                 // ideographic space
      {u"！～", u"!~"},                  // both ends of the range
      {u"＀｟·、", u"＀｟·、"},  // just outside
      // Dashes are minus signs; the no-break spaces are blanks.
      {u"5‐3―2－1", u"5-3-2-1"},
      {u"1\u00A0234\u202F567", u"1 234 567"},
      {u"，．", u",."},  // full-width comma and point
      {u"", u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FoldInputText(c.text), c.result) << ToUtf8(c.text);
  }
}

}  // namespace
}  // namespace nomiku

#include "app/core/calculation_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "app/core/input_fold.h"
#include "common/text/wide_text.h"

namespace nomiku {
namespace {

TEST(SplitAssignmentTest, SplitsAtTheFirstEqualsSign) {
  struct Case {
    const char16_t* text;
    const char16_t* name;
    const char16_t* expression;
  };
  const Case cases[] = {
      {u"x = 2+3", u"x", u" 2+3"},
      {u"=2+3", u"", u"2+3"},
      {u"a=b=3", u"a", u"b=3"},
      {u"2+3", u"", u"2+3"},
      {u" \t my val \x01= 1", u"my val", u" 1"},
      {u"1+2=", u"1+2", u""},
      {u"", u"", u""},
  };
  for (const Case& c : cases) {
    const Assignment split = SplitAssignment(c.text);
    EXPECT_EQ(split.name, c.name) << ToUtf8(c.text);
    EXPECT_EQ(split.expression, c.expression) << ToUtf8(c.text);
  }
}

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
       u"(100 + 50)"},                         // ５ among ASCII
      {u"6÷2−1", u"6/2-1"},                    // ÷ and the minus sign
      {u"ａ＝２", u"a=2"},                     // ａ＝２
      {u"1　2", u"1 2"},                       // ideographic space
      {u"！～", u"!~"},                        // both ends of the range
      {u"＀｟‐·、", u"＀｟‐·、"},  // just outside
      {u"，．", u",."},                        // full-width comma and point
      {u"", u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FoldInputText(c.text), c.result) << ToUtf8(c.text);
  }
}

TEST(RemoveGroupingTest, RemovesSeparatorsAndBlanksOnlyWithoutParentheses) {
  struct Case {
    const char16_t* text;
    char16_t thousands;
    const char16_t* result;
  };
  const Case cases[] = {
      {u"1,234+1", u',', u"1234+1"},
      {u"2 * 3", u',', u"2*3"},
      {u"(2 * 3)", u',', u"(2 * 3)"},
      // With a bracket, blanks stay and only a separator between two digits goes.
      {u"(1,234) + 1", u',', u"(1234) + 1"},
      {u"sqrt(1,000,000)", u',', u"sqrt(1000000)"},
      {u"2*(1,234.5)", u',', u"2*(1234.5)"},
      {u"(1,234,567.5)*2", u',', u"(1234567.5)*2"},
      {u"(1, 234)+a,1+1,", u',', u"(1, 234)+a,1+1,"},
      {u",1(2,)", u',', u",1(2,)"},
      {u"(1.234.567,5)", u'.', u"(1234567,5)"},
      {u"(1 234)", u' ', u"(1234)"},
      {u"1.234.567,5 + 1", u'.', u"1234567,5+1"},
      {u"1 234\u00A0567", u'\u00A0', u"1234567"},
      {u"sin 1)", u',', u"sin1)"},
      {u"", u',', u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RemoveGrouping(c.text, c.thousands), c.result) << ToUtf8(c.text);
  }
}

UserValueList ListOf(std::initializer_list<std::pair<const char16_t*, double>> values) {
  UserValueList list;
  for (const auto& [name, value] : values) list.StoreUserValue(name, value, u'.');
  return list;
}

TEST(SubstituteUserValuesTest, ReplacesDelimitedNamesOnly) {
  const UserValueList a_only = ListOf({{u"a", 2}});
  struct Case {
    const char16_t* text;
    const char16_t* result;
  };
  const Case cases[] = {
      {u"ab", u"ab"},
      {u"2a", u"2a"},
      {u"a2", u"a2"},
      {u"a.5", u"a.5"},
      {u"A", u"A"},
      {u"a", u"(2)"},
      {u"-a", u"-(2)"},
      {u"|a|", u"|(2)|"},
      {u"a!", u"(2)!"},
      {u"(a)^2", u"((2))^2"},
      {u"a+a*a", u"(2)+(2)*(2)"},
      {u"a,a", u"a,a"},
      {u"a%", u"a%"},
      {u"a\ta", u"a\ta"},
      {u"aa", u"aa"},
      {u"xaa", u"xaa"},
      {u"ba a", u"ba (2)"},
      {u"", u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SubstituteUserValues(c.text, a_only), c.result) << ToUtf8(c.text);
  }
}

TEST(SubstituteUserValuesTest, LongerNamesAreSafeInEitherOrder) {
  const UserValueList a_first = ListOf({{u"ab", 3}, {u"a", 2}});
  const UserValueList ab_first = ListOf({{u"a", 2}, {u"ab", 3}});
  EXPECT_EQ(SubstituteUserValues(u"a+ab", a_first), u"(2)+(3)");
  EXPECT_EQ(SubstituteUserValues(u"a+ab", ab_first), u"(2)+(3)");
}

TEST(SubstituteUserValuesTest, WritesValuesInTheGeneralForm) {
  const UserValueList list =
      ListOf({{u"big", 1e20}, {u"half", 0.5}, {u"neg", -3}, {u"third", 1.0 / 3}});
  EXPECT_EQ(SubstituteUserValues(u"big+half+neg", list), u"(1E20)+(0.5)+(-3)");
  EXPECT_EQ(SubstituteUserValues(u"half*third", list), u"(0.5)*(0.333333333333333)");
}

TEST(SubstituteUserValuesTest, ValuesAtTheTopOfTheRangeStayFinite) {
  // Fifteen digits of these lie above the largest double; the shortest exact text is used.
  const double largest = std::numeric_limits<double>::max();
  const double below = std::nextafter(largest, 0.0);
  const UserValueList list = ListOf({{u"m", largest},
                                     {u"n", -largest},
                                     {u"b", below},
                                     {u"k", 1.7976931348623e308},
                                     {u"h", 1e308}});
  EXPECT_EQ(SubstituteUserValues(u"m+n", list),
            u"(1.7976931348623157E308)+(-1.7976931348623157E308)");
  EXPECT_EQ(SubstituteUserValues(u"b", list), u"(1.7976931348623155E308)");
  // Those whose 15 digits read back as a finite value keep the general form.
  EXPECT_EQ(SubstituteUserValues(u"k*h", list), u"(1.7976931348623E308)*(1E308)");
}

TEST(SubstituteUserValuesTest, NamesAreStoredAndMatchedFolded) {
  UserValueList list = ListOf({{u"ａ", 2}});  // ａ
  EXPECT_EQ(list.entries().front().text, u"a=2");
  EXPECT_EQ(SubstituteUserValues(u"a+1", list), u"(2)+1");
  list.StoreUserValue(u"Ａ", 3, u'.');  // Ａ replaces it, without regard to case
  EXPECT_EQ(list.size(), 1u);
  EXPECT_EQ(SubstituteUserValues(u"A", list), u"(3)");
}

TEST(SubstituteUserValuesTest, LaterEntriesSeeEarlierSubstitutions) {
  // The top entry "b" is applied first; the text it inserts is then searched for "a".
  UserValueList list = ListOf({{u"a", 2}, {u"b", 5}});
  EXPECT_EQ(SubstituteUserValues(u"b*a", list), u"(5)*(2)");
  // A name that holds a delimiter still matches as a whole text.
  list.StoreUserValue(u"x y", 7, u'.');
  EXPECT_EQ(SubstituteUserValues(u"x y+a", list), u"(7)+(2)");
}

TEST(PrepareEngineTextTest, TheLibraryAlwaysReceivesADecimalPoint) {
  const UserValueList list = ListOf({{u"half", 0.5}, {u"big", 1e20}, {u"z,w", -2.25}});
  struct Case {
    const char16_t* text;
    char16_t decimal;
    char16_t thousands;
    const char16_t* result;
  };
  const Case cases[] = {
      // A decimal comma with a point for grouping.
      {u"1,5+1", u',', u'.', u"1.5+1"},
      {u"1.234.567,25 * 2", u',', u'.', u"1234567.25*2"},
      {u"(1.234,5 + 1)", u',', u'.', u"(1234.5 + 1)"},
      {u"half+1,5", u',', u'.', u"(0.5)+1.5"},
      {u"(half) * big", u',', u'.', u"((0.5)) * (1E20)"},
      {u"z,w*2", u',', u'.', u"(-2.25)*2"},  // a name is matched as typed
      {u"sin(0,5)", u',', u'.', u"sin(0.5)"},
      // A decimal comma with a no-break space or an apostrophe for grouping.
      {u"1\u00A0234,5", u',', u'\u00A0', u"1234.5"},
      {u"(1\u00A0234,5)", u',', u'\u00A0', u"(1234.5)"},
      {u"1'000,5+half", u',', u'\'', u"1000.5+(0.5)"},
      // A decimal point: blanks go only without parentheses; grouping between digits always.
      {u"1,234.5+half", u'.', u',', u"1234.5+(0.5)"},
      {u"(1,234.5)", u'.', u',', u"(1234.5)"},
      {u"(1, 2) + half", u'.', u',', u"(1, 2) + (0.5)"},
      {u"big", u'.', u',', u"(1E20)"},
      {u"", u',', u'.', u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PrepareEngineText(c.text, list, c.decimal, c.thousands), c.result) << ToUtf8(c.text);
  }
}

TEST(PrepareCalculationTest, FoldsBeforeSplittingGroupingAndSubstitution) {
  const UserValueList list = ListOf({{u"a", 2}});
  struct Case {
    const char16_t* typed;
    char16_t decimal;
    char16_t thousands;
    const char16_t* name;
    const char16_t* engine_text;
  };
  const Case cases[] = {
      {u"１２３＋４", u'.', u',', u"", u"123+4"},
      {u"(100 + ５"
       u"0)",
       u'.', u',', u"", u"(100 + 50)"},
      {u"ｂ　＝　ａ×3", u'.', u',', u"b", u"(2)*3"},  // ｂ　＝　ａ×3
      {u"１，２３４＋１", u'.', u',', u"", u"1234+1"},
      {u"(１,234)−a", u'.', u',', u"", u"(1234)-(2)"},
      {u"１，５＋１", u',', u'.', u"", u"1.5+1"},  // １，５＋１
      {u"x = (1,234,567.5)*2", u'.', u',', u"x", u" (1234567.5)*2"},
  };
  for (const Case& c : cases) {
    const PreparedCalculation prepared = PrepareCalculation(c.typed, list, c.decimal, c.thousands);
    EXPECT_EQ(prepared.name, c.name) << ToUtf8(c.typed);
    EXPECT_EQ(prepared.engine_text, c.engine_text) << ToUtf8(c.typed);
  }
}

}  // namespace
}  // namespace nomiku

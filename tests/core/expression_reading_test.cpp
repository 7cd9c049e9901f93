// The Enter action's reading of the typed text: what the expression library is given and from
// where, or the program's own fault with its place; and the status line's texts.
#include "app/core/expression_reading.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "app/core/calculation_fault.h"
#include "app/core/number_text.h"
#include "app/core/user_value_name.h"
#include "common/text/wide_text.h"
#include "engine/include/vexal.h"

namespace nomiku {
namespace {

// The names are picked to collide. "a" begins "ab", so only whole names may be replaced. カーブ
// contains the long-vowel mark that is read as a minus sign in "ー5". "k" and "big" need more than
// 15 digits to come through exactly, and "huge" has no finite number to put in its place, so using
// it is refused.
UserValueList Values() {
  UserValueList list;
  list.StoreUserValue(u"a", 2, u'.');
  list.StoreUserValue(u"ab", 3, u'.');
  list.StoreUserValue(u"k", 1.0 / 3, u'.');
  list.StoreUserValue(u"big", std::ldexp(1.0, 60), u'.');
  list.StoreUserValue(u"カーブ", 7, u'.');
  list.StoreUserValue(u"huge", std::numeric_limits<double>::infinity(), u'.');
  // Entries of names no longer taken, as an older settings file may hold them.
  list.StoreUserValue(u"sin", 3, u'.');
  // Put in the text as they are, these would turn "x y" or the number 5 into another value; the
  // cases below expect both to reach the library untouched.
  list.StoreUserValue(u"x y", 7, u'.');
  list.StoreUserValue(u"5", 9, u'.');
  return list;
}

// The two separators PrepareCalculation takes. They can swap roles, so "1.5" is a number with
// kEnUs and a fault with kDeDe.
struct Locale {
  char16_t decimal;
  char16_t thousands;
};
constexpr Locale kEnUs{u'.', u','};
constexpr Locale kDeDe{u',', u'.'};
constexpr Locale kDeCh{u'.', u'\''};
// The thousands separator here is the narrow no-break space, which is also one of the blanks that
// may group digits.
constexpr Locale kFrFr{u',', u'\u202F'};

// One typed text with its expected reading; `engine_text` alone decides which of the two outcomes
// is checked.
struct Case {
  const char16_t* typed;
  Locale locale;
  // The library's text, or nullptr when the program refuses the text at `fault`.
  const char16_t* engine_text;
  // Half-open and counted from 0 in the typed text: the misplaced comma of "1,234,5" is {5, 6}. It
  // stays empty, and is not looked at, for texts that are accepted.
  TypedSpan fault = {};
};

TEST(PrepareCalculationTest, ReadsEveryTextAsMeantOrRefusesIt) {
  const UserValueList list = Values();
  // Some rows depend on brackets or on group sizes. A negative hexadecimal number is bracketed,
  // because "2 0xFFFF FFFF FFFF FFFE" without brackets would become the subtraction "2 -2" instead
  // of two adjacent numbers. A user value is bracketed too, so "a!" becomes "(2)!". Hexadecimal
  // groups have four digits: in "0x00FF 1" the number ends before the blank and the 1 stays apart,
  // giving "255 1".
  const Case cases[] = {
      // Blanks between digits group them only in groups of three, with or without brackets.
      {u"1 234", kEnUs, u"1234"},
      {u"1 234 567", kEnUs, u"1234567"},
      {u"1 234+1", kEnUs, u"1234+1"},
      {u"(1 234)+1", kEnUs, u"(1234)+1"},
      {u"1 234.5", kEnUs, u"1234.5"},
      {u"1\u00A0234\u3000567", kEnUs, u"1234567"},
      {u"1\u202F234,5", kFrFr, u"1234.5"},
      // Elsewhere they stay, and the library refuses two numbers with blanks between them.
      {u"12 34", kEnUs, u"12 34"},
      {u"1234 567", kEnUs, u"1234 567"},
      {u"1 2345", kEnUs, u"1 2345"},
      {u"0.5 000", kEnUs, u"0.5 000"},
      {u"1\t234", kEnUs, u"1\t234"},
      {u"1\n234", kEnUs, u"1\n234"},
      {u"1,000\t2,000", kEnUs, u"1000\t2000"},
      {u"1,234 567", kEnUs, u"1234 567"},
      {u"sin 1", kEnUs, u"sin 1"},
      {u"2 pi", kEnUs, u"2 pi"},
      {u"2 * 3", kEnUs, u"2 * 3"},
      // The thousands separator only in a well-formed number.
      {u"1,234+1", kEnUs, u"1234+1"},
      {u"(1,234) + 1", kEnUs, u"(1234) + 1"},
      {u"sqrt(1,000,000)", kEnUs, u"sqrt(1000000)"},
      {u"1,234,567.5*2", kEnUs, u"1234567.5*2"},
      {u"１，２３４＋１", kEnUs, u"1234+1"},
      {u"1,5", kEnUs, nullptr, {1, 2}},
      {u"1,23", kEnUs, nullptr, {1, 2}},
      {u"10,5%", kEnUs, nullptr, {2, 3}},
      {u"1.234,5", kEnUs, nullptr, {5, 6}},
      {u"1,234,5", kEnUs, nullptr, {5, 6}},
      {u"1234,567", kEnUs, nullptr, {4, 5}},
      {u"1 234,567", kEnUs, nullptr, {5, 6}},
      {u"sin(1),2", kEnUs, nullptr, {6, 7}},
      {u",5", kEnUs, nullptr, {0, 1}},
      // "." and "'" as the separator; the decimal separator becomes ".".
      {u"1.234.567,25 * 2", kDeDe, u"1234567.25 * 2"},
      {u"1,5+1", kDeDe, u"1.5+1"},
      {u"sin(0,5)", kDeDe, u"sin(0.5)"},
      {u"1.5", kDeDe, nullptr, {1, 2}},
      {u".5", kDeDe, nullptr, {0, 1}},
      {u"1'234.5", kDeCh, u"1234.5"},
      {u"1'5", kDeCh, nullptr, {1, 2}},
      // Characters the library would skip reach it, which refuses them in its strict reading.
      {u"3;4", kEnUs, u"3;4"},
      {u"12:30", kEnUs, u"12:30"},
      {u"2[3]", kEnUs, u"2[3]"},
      {u"100$", kEnUs, u"100$"},
      // Japanese number forms.
      {u"¥1,000", kEnUs, u"1000"},
      {u"￥1,000+500円", kEnUs, u"1000+500"},
      {u"\\100*2", kEnUs, u"100*2"},
      {u"△500", kEnUs, u"-500"},
      {u"▲¥1,000", kEnUs, u"-1000"},
      {u"100−△50", kEnUs, u"100--50"},
      {u"¥", kEnUs, u"¥"},
      {u"円", kEnUs, u"円"},
      {u"5‐3－1―1", kEnUs, u"5-3-1-1"},
      {u"ー5", kEnUs, u"-5"},
      {u"3ー5", kEnUs, u"3-5"},
      {u"(ー1)", kEnUs, u"(-1)"},
      {u"カーブ*2", kEnUs, u"(7)*2"},
      {u"カー5", kEnUs, u"カー5"},
      // The program's own hexadecimal answers.
      {u"0x00FF", kEnUs, u"255"},
      {u"0x0012 D688", kEnUs, u"1234568"},
      {u"2*0x0001 0000", kEnUs, u"2*65536"},
      {u"0xff+1", kEnUs, u"255+1"},
      {u"0xFFFF FFFF FFFF FFFF", kEnUs, u"(-1)"},
      {u"2 0xFFFF FFFF FFFF FFFE", kEnUs, u"2 (-2)"},
      {u"0x8000 0000 0000 0000", kEnUs, u"(-9.223372036854776E18)"},
      {u"0x7FFF FFFF FFFF FFFF", kEnUs, u"9.223372036854776E18"},
      {u"0x00FF 1", kEnUs, u"255 1"},
      {u"0x1 0000", kEnUs, u"1 0000"},
      {u"0xFFG", kEnUs, nullptr, {0, 5}},
      {u"0x1234567890ABCDEF1", kEnUs, nullptr, {0, 19}},
      {u"10x", kEnUs, u"10x"},
      // Assignments: only usable names.
      {u"x = 2+3", kEnUs, u" 2+3"},
      {u"=2+3", kEnUs, u"2+3"},
      {u"a=b=3", kEnUs, u"b=3"},
      {u"sin=3", kEnUs, nullptr, {0, 3}},
      {u"PI=3", kEnUs, nullptr, {0, 2}},
      {u"e=5", kEnUs, nullptr, {0, 1}},
      {u"5=3", kEnUs, nullptr, {0, 1}},
      {u" 2*3 =7", kEnUs, nullptr, {1, 4}},
      {u"x y=1", kEnUs, nullptr, {0, 3}},
      {u"_x=1", kEnUs, nullptr, {0, 2}},
      {u"ＳＩＮ＝１", kEnUs, nullptr, {0, 3}},
      // User values: any case and width, exact, only usable names.
      {u"a+ab", kEnUs, u"(2)+(3)"},
      {u"A+ＡＢ", kEnUs, u"(2)+(3)"},
      {u"2a+a2+a.5+a,1", kEnUs, nullptr, {11, 12}},
      {u"-a*|a|+a!+(a)^2+a%", kEnUs, u"-(2)*|(2)|+(2)!+((2))^2+(2)%"},
      {u"ba a\ta", kEnUs, u"ba (2)\t(2)"},
      {u"k*3", kEnUs, u"(0.3333333333333333)*3"},
      {u"big-2^60", kEnUs, u"(1.152921504606847E18)-2^60"},
      {u"k*1,5", kDeDe, u"(0.3333333333333333)*1.5"},
      {u"sin(1)+x y+5", kEnUs, u"sin(1)+x y+5"},
      {u"huge+1", kEnUs, nullptr, {0, 4}},
      {u"", kEnUs, u""},
  };
  for (const Case& c : cases) {
    const PreparedCalculation prepared =
        PrepareCalculation(c.typed, list, c.locale.decimal, c.locale.thousands);
    if (c.engine_text) {
      // The message dereferences the fault, which works because gtest evaluates it only when the
      // check fails, that is, when there is a fault.
      EXPECT_FALSE(prepared.fault) << ToUtf8(c.typed) << ": " << ToUtf8(prepared.fault->reason);
      EXPECT_EQ(prepared.engine_text, c.engine_text) << ToUtf8(c.typed);
      // There is one span for each unit of the library's text, not of the typed one: "カーブ*2" has
      // five typed units and "(7)*2" five of its own, but "k*3" grows to 22.
      EXPECT_EQ(prepared.spans.size(), prepared.engine_text.size()) << ToUtf8(c.typed);
    } else {
      // An assertion, since the next check dereferences the fault; a text wrongly accepted
      // therefore ends the whole test.
      ASSERT_TRUE(prepared.fault) << ToUtf8(c.typed) << " gave " << ToUtf8(prepared.engine_text);
      EXPECT_EQ(prepared.fault->span, c.fault)
          << ToUtf8(c.typed) << ": " << prepared.fault->span.begin << "-"
          << prepared.fault->span.end;
    }
  }
}

TEST(PrepareCalculationTest, SplitsOffAUsableNameWithItsPlace) {
  const UserValueList list = Values();
  // The name comes back in its ASCII form, while its span points at the full-width letter as
  // typed, without the blanks on either side.
  const PreparedCalculation x = PrepareCalculation(u" ｒ \t= 2", list, u'.', u',');
  EXPECT_EQ(x.name, u"r");
  EXPECT_EQ(x.name_span, (TypedSpan{1, 2}));
  // Nothing before the "=" is no fault: the name is just empty and the rest is calculated.
  EXPECT_EQ(PrepareCalculation(u"=2", list, u'.', u',').name, u"");
  EXPECT_EQ(PrepareCalculation(u"Länge_2=2", list, u'.', u',').name, u"Länge_2");
}

TEST(PrepareCalculationTest, MapsEachUnitOfTheLibrarysTextToWhereItWasTyped) {
  const UserValueList list = Values();
  // Typed: "x = 1,234+ab*0x00FF"; the library gets " 1234+(3)*255".
  const std::u16string typed = u"x = 1,234+ab*0x00FF";
  // The two texts drift apart: the prefix "x =" and the comma are dropped, "ab" grows from two
  // units to three, and the hexadecimal number shrinks from six to three. The checks below give a
  // start and a length in the library's text.
  const PreparedCalculation p = PrepareCalculation(typed, list, u'.', u',');
  // The positions used below are counted in this text, so they mean nothing if it differs.
  ASSERT_EQ(p.engine_text, u" 1234+(3)*255");
  EXPECT_EQ(p.TypedSpanOf(1, 1, typed.size()), (TypedSpan{4, 5}));     // "1"
  EXPECT_EQ(p.TypedSpanOf(2, 1, typed.size()), (TypedSpan{6, 7}));     // "2" after the ","
  EXPECT_EQ(p.TypedSpanOf(1, 4, typed.size()), (TypedSpan{4, 9}));     // the number, "," too
  // A range runs from the start of its first unit's span to the end of its last one's, which takes
  // in the dropped comma at 5.
  EXPECT_EQ(p.TypedSpanOf(6, 3, typed.size()), (TypedSpan{10, 12}));   // the value of "ab"
  EXPECT_EQ(p.TypedSpanOf(10, 3, typed.size()), (TypedSpan{13, 19}));  // the hexadecimal number
  // A start of -1 means no place; like a start at the end of the library's text, it gives the
  // empty span after the last typed character, here at the typed size of 19.
  EXPECT_EQ(p.TypedSpanOf(-1, 0, typed.size()), (TypedSpan{19, 19}));
  EXPECT_EQ(p.TypedSpanOf(13, 1, typed.size()), (TypedSpan{19, 19}));  // the end of the text
  // Unit 7 is the "3" inside "(3)", so it belongs to the value of "ab"; unit 5 is the "+" before
  // it.
  ASSERT_NE(p.SubstitutionAt(7), nullptr);
  EXPECT_EQ(p.SubstitutionAt(7)->name, u"ab");
  EXPECT_EQ(p.SubstitutionAt(5), nullptr);
}

TEST(UserValueNameFaultTest, RefusesBuiltInNamesNumbersAndOtherTexts) {
  // A built-in name is refused only as a whole: "sinx" and "pie" merely begin with one and stay
  // usable.
  for (const char16_t* usable : {u"r", u"x1", u"Länge_2", u"カーブ", u"円周", u"sinx", u"pie"}) {
    EXPECT_TRUE(IsUsableUserValueName(usable)) << ToUtf8(usable);
  }
  struct Case {
    const char16_t* name;
    const char16_t* reason;
  };
  // Which reason is given depends on the text as a whole. "1.5" reads as a number and gets the
  // number's reason, while "1x" does not and gets the rule for names. Built-in names match in any
  // letter case, but the message repeats the name as it was given.
  const Case refused[] = {
      {u"sin", u"名前 sin は組み込みの関数の名前です"},
      {u"LOG10", u"名前 LOG10 は組み込みの関数の名前です"},
      {u"PI", u"名前 PI は組み込みの定数の名前です"},
      {u"e", u"名前 e は組み込みの定数の名前です"},
      {u"t0", u"名前 t0 は組み込みの定数の名前です"},
      {u"5", u"数 5 は名前にできません"},
      {u"1.5", u"数 1.5 は名前にできません"},
      {u"2*3", u"名前 2*3 は使えません: 名前は文字で始め、文字・数字・_ だけで書きます"},
      {u"x y", u"名前 x y は使えません: 名前は文字で始め、文字・数字・_ だけで書きます"},
      {u"_x", u"名前 _x は使えません: 名前は文字で始め、文字・数字・_ だけで書きます"},
      {u"1x", u"名前 1x は使えません: 名前は文字で始め、文字・数字・_ だけで書きます"},
  };
  for (const Case& c : refused) {
    // Compared as an optional, so a name wrongly accepted fails the check without a dereference.
    EXPECT_EQ(UserValueNameFault(c.name), std::optional<std::u16string>(c.reason))
        << ToUtf8(c.name);
  }
  EXPECT_EQ(BuiltInNameIgnoringCase(u"SIN"), u"sin");
  // The result has the built-in's own spelling, which is not simply lower case; an empty text
  // means that there is no such name.
  EXPECT_EQ(BuiltInNameIgnoringCase(u"p0"), u"P0");
  EXPECT_EQ(BuiltInNameIgnoringCase(u"sinus"), u"");
}

TEST(CalculationFaultTest, StatusLineNamesThePlaceAndTheReason) {
  const UserValueList list = Values();
  const std::u16string sin = u"SIN(1)";
  const PreparedCalculation p = PrepareCalculation(sin, list, u'.', u',');
  // The place and length passed in count from 0 in the library's text, and the status line counts
  // characters from 1. For an unknown name the library's own message is replaced by one with the
  // name, plus a hint when a built-in differs only in letter case.
  const CalculationFault unknown =
      FaultOfLibrary(sin, p, VEXAL_ERROR_UNKNOWN_NAME, 0, 3, u"名前がありません");
  EXPECT_EQ(unknown.status_text, u"1文字目: 名前 SIN はありません (sin ?)");
  EXPECT_EQ(unknown.span, (TypedSpan{0, 3}));

  const std::u16string full_width = u"2+ＣＯＳ(1)";
  const CalculationFault folded =
      FaultOfLibrary(full_width, PrepareCalculation(full_width, list, u'.', u','),
                     VEXAL_ERROR_UNKNOWN_NAME, 2, 3, u"");
  EXPECT_EQ(folded.status_text, u"3文字目: 名前 COS はありません (cos ?)");

  const std::u16string foo = u"1+foo";
  // No built-in matches "foo" in another letter case, so the hint is left out.
  EXPECT_EQ(FaultOfLibrary(foo, PrepareCalculation(foo, list, u'.', u','), VEXAL_ERROR_UNKNOWN_NAME,
                           2, 3, u"")
                .status_text,
            u"3文字目: 名前 foo はありません");

  // A fault inside a substituted value names the value, at the name's place.
  const std::u16string in_value = u"1+ab!";
  const PreparedCalculation q = PrepareCalculation(in_value, list, u'.', u',');
  ASSERT_EQ(q.engine_text, u"1+(3)!");
  // Unit 3 is the digit inside "(3)", which nobody typed. It maps back to "ab" at {2, 4}, hence
  // the third character, and the message adds the value to explain the fault.
  const CalculationFault value = FaultOfLibrary(in_value, q, VEXAL_ERROR_DOMAIN, 3, 1, u"範囲外");
  EXPECT_EQ(value.status_text, u"3文字目: ユーザ定義定数 ab (=3) で: 範囲外");
  EXPECT_EQ(value.span, (TypedSpan{2, 4}));

  // A tab between two numbers: the library's place is the typed one.
  const std::u16string cells = u"1,000\t2,000";
  // The dropped comma shifts the place: the tab is unit 4 for the library but unit 5 as typed, so
  // the sixth character is reported.
  const CalculationFault tab =
      FaultOfLibrary(cells, PrepareCalculation(cells, list, u'.', u','),
                     VEXAL_ERROR_ADJACENT_NUMBERS, 4, 1, u"数が続いています");
  EXPECT_EQ(tab.status_text, u"6文字目: 数が続いています");
  EXPECT_EQ(tab.span, (TypedSpan{5, 6}));

  // Nothing typed at the place: after the end.
  const CalculationFault empty = FaultOfLibrary(u"x=", PrepareCalculation(u"x=", list, u'.', u','),
                                                VEXAL_ERROR_EMPTY, -1, 0, u"式がありません");
  EXPECT_EQ(empty.status_text, u"3文字目: 式がありません");
  EXPECT_EQ(empty.span, (TypedSpan{2, 2}));

  // The program's own faults; a surrogate pair is one character.
  const std::u16string comma = u"\U0001D465+1,5";
  const PreparedCalculation r = PrepareCalculation(comma, list, u'.', u',');
  ASSERT_TRUE(r.fault);
  EXPECT_EQ(FaultOfReading(comma, *r.fault).status_text,
            u"4文字目: 桁区切り「,」は 1,234 のように3桁ごとにだけ使えます");
  const PreparedCalculation pi = PrepareCalculation(u"PI=3", list, u'.', u',');
  ASSERT_TRUE(pi.fault);
  EXPECT_EQ(FaultOfReading(u"PI=3", *pi.fault).status_text,
            u"1文字目: 名前 PI は組み込みの定数の名前です");
}

TEST(CalculationFaultTest, HexadecimalFormOutsideTheSigned64BitRange) {
  EXPECT_EQ(HexRangeStatusText(255), u"");
  // The range is lopsided: -2^63 still fits, while +2^63 is one past the largest value. Both are
  // exact as doubles, so they test the very edge.
  EXPECT_EQ(HexRangeStatusText(-9223372036854775808.0), u"");
  EXPECT_EQ(HexRangeStatusText(9223372036854775808.0),
            u"16進表示: 答え 9.22337203685478E18 は符号付き64ビット整数の範囲外です");
  // The answer in the message is in the 15-digit general form, not in the shortest exact one.
  EXPECT_EQ(HexRangeStatusText(1e30), u"16進表示: 答え 1E30 は符号付き64ビット整数の範囲外です");
  // NaN compares false with both limits, so a range test alone could not sort it out; it has its
  // own reason.
  EXPECT_EQ(HexRangeStatusText(std::numeric_limits<double>::quiet_NaN()),
            u"16進表示: 答え NAN は数ではありません");
}

TEST(FormatShortestTest, TheShortestTextThatReadsBackInTheGeneralLayout) {
  struct Case {
    double value;
    const char16_t* text;
  };
  // The digits are as few as still read back to the same double: 0.1 needs one, 0.1 + 0.2 needs
  // seventeen. The layout changes with the magnitude: 123456789012345 is written out but 1e15
  // takes an exponent, and so does 0.00001 where 0.0001 does not.
  const Case cases[] = {
      {1.0 / 3, u"0.3333333333333333"},
      {std::ldexp(1.0, 60), u"1.152921504606847E18"},
      {0.1, u"0.1"},
      {0.1 + 0.2, u"0.30000000000000004"},
      {1e15, u"1E15"},
      {123456789012345, u"123456789012345"},
      {0.0001, u"0.0001"},
      {0.00001, u"1E-5"},
      {-2.5, u"-2.5"},
      {100, u"100"},
      {0, u"0"},
      {std::numeric_limits<double>::max(), u"1.7976931348623157E308"},
      {std::numeric_limits<double>::denorm_min(), u"5E-324"},
      {std::numeric_limits<double>::infinity(), u"INF"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatShortest(c.value), c.text) << c.value;
  // The decimal separator is a parameter; the cases above rely on its default, the point.
  EXPECT_EQ(FormatShortest(0.5, u','), u"0,5");
}

}  // namespace
}  // namespace nomiku

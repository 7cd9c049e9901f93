// The text helpers every layer shares: trimming and integers as text.
#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/text/decimal_text.h"
#include "common/text/trim_text.h"

namespace nomiku {
namespace {

TEST(TrimControlCharsTest, RemovesCodesBelow33AtBothEndsOnly) {
  struct Case {
    std::u16string text, expected;
  };
  // The last row passes an explicit length of 3. Built from the bare literal, the string would end
  // at its first NUL and be empty, leaving the trimming of NULs untested.
  const Case cases[] = {
      {u"", u""},
      {u" \t\r\n\x01\x1f ", u""},
      {u"  a b  ", u"a b"},
      {u"\x0b"
       u"x=1\x0c",
       u"x=1"},
      {u"!a!", u"!a!"},                      // 33 is the first code kept
      {u"\u3000a\u3000", u"\u3000a\u3000"},  // the ideographic space is not trimmed
      {std::u16string(u"\0a\0", 3), u"a"},
  };
  for (const Case& c : cases) EXPECT_EQ(TrimControlChars(c.text), c.expected);
}

// Where char is signed, the byte 0xE3 reads as -29, so a plain comparison with 33 would strip it.
// The UTF-8 ideographic space (E3 80 80) must stay whole at the front, and a lone 0xA0 at the end.
TEST(TrimControlCharsTest, KeepsBytesFrom0x80OnInByteTexts) {
  EXPECT_EQ(TrimControlChars(std::string_view(" \t key = value \r")), "key = value");
  EXPECT_EQ(TrimControlChars(std::string_view("\xe3\x80\x80x\xa0 \n")), "\xe3\x80\x80x\xa0");
  EXPECT_EQ(TrimControlChars(std::string_view(" \x7f ")), "\x7f");
}

TEST(DecimalTextTest, WritesEveryIntegerTypeInPlainDigits) {
  EXPECT_EQ(DecimalText(0), u"0");
  EXPECT_EQ(DecimalText(-7), u"-7");
  // INT_MIN has no positive counterpart in int, so negating it in that type before taking digits
  // would overflow.
  EXPECT_EQ(DecimalText(INT_MIN), u"-2147483648");
  EXPECT_EQ(DecimalText(uint32_t{4294967295u}), u"4294967295");
  EXPECT_EQ(DecimalText(size_t{1000}), u"1000");
  EXPECT_EQ(DecimalText(uint64_t{18446744073709551615u}), u"18446744073709551615");
}

}  // namespace
}  // namespace nomiku

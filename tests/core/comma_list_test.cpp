/*
 * Checks the text form of a list of fields, separated by commas or blanks and quoted where needed.
 * Fixed cases pin down splitting and joining separately; random fields then show that splitting
 * undoes joining, and random text puts a limit on the number of fields.
 */
#include "app/core/comma_list.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "common/text/wide_text.h"

namespace nomiku {
namespace {

using Fields = std::vector<std::u16string>;
using namespace std::string_view_literals;

TEST(SplitCommaListTest, FollowsTheStoredFormRule) {
  struct Case {
    std::u16string_view text;
    Fields fields;
  };
  const Case cases[] = {
      {u"r,2.5", {u"r", u"2.5"}},
      {u"  r , 2.5  ", {u"r", u"2.5"}},
      {u"a b,3", {u"a", u"b", u"3"}},  // a blank ends a field
      {u"\"a b\",3", {u"a b", u"3"}},
      {u"\"say \"\"hi\"\"\",1", {u"say \"hi\"", u"1"}},
      {u"x,\"1,5\"", {u"x", u"1,5"}},
      {u"x,", {u"x", u""}},  // a comma at the very end adds an empty field
      {u"x, ", {u"x"}},
      {u",", {u"", u""}},
      {u",,a", {u"", u"", u"a"}},
      {u"\"open,1", {u"open,1"}},  // an unclosed quote runs to the end
      {u"\"a\"b,1", {u"a", u"b", u"1"}},
      {u"", {}},
      {u" \t ", {}},
      {u"a\0b,1"sv, {u"a"}},  // a NUL ends the text
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitCommaList(c.text), c.fields) << ToUtf8(c.text);
  }
}

TEST(JoinCommaListTest, QuotesOnlyWhatTheSplitterWouldChange) {
  EXPECT_EQ(JoinCommaList({u"r", u"2.5"}), u"r,2.5");
  EXPECT_EQ(JoinCommaList({u"x", u"1,5"}), u"x,\"1,5\"");
  EXPECT_EQ(JoinCommaList({u"a b", u"\"q\"", u""}), u"\"a b\",\"\"\"q\"\"\",\"\"");
  // A quote inside a field needs no quoting, because the splitter treats it specially only at the
  // start of a field.
  EXPECT_EQ(JoinCommaList({u"na\"me", u"1"}), u"na\"me,1");
}

TEST(CommaListTest, RandomFieldsSurviveJoinAndSplit) {
  std::mt19937 random(7);
  const char16_t alphabet[] = u"ab ,\"\t=\u00E9\u65E5.-1";
  // The fixed seed makes a failure repeatable. Indexing modulo 12 leaves out the array's
  // terminating NUL, which would end the text and lose the remaining fields.
  for (int round = 0; round < 2000; ++round) {
    Fields fields(1 + random() % 4);
    for (std::u16string& field : fields) {
      const size_t length = random() % 6;
      for (size_t i = 0; i < length; ++i) field.push_back(alphabet[random() % 12]);
    }
    ASSERT_EQ(SplitCommaList(JoinCommaList(fields)), fields) << ToUtf8(JoinCommaList(fields));
  }
}

TEST(CommaListTest, ArbitraryUnitsNeverBreakTheSplitter) {
  std::mt19937 random(11);
  for (int round = 0; round < 5000; ++round) {
    std::u16string text(random() % 40, u'\0');
    // About two thirds of the units stay below 64, where blanks, commas and quotes lie; the others
    // can be any 16-bit value, including unpaired surrogates.
    for (char16_t& c : text) c = static_cast<char16_t>(random() % 3 ? random() % 64 : random());
    const Fields fields = SplitCommaList(text);
    // Text made only of commas reaches this limit: one comma gives two empty fields.
    EXPECT_LE(fields.size(), text.size() + 1);
  }
}

}  // namespace
}  // namespace nomiku

// The user guide's examples against the engine and the calculator core: every line of the form
// "    <expression>  → <answer box>" is computed as the Enter action computes it (the program's
// reading of the text, user values, then the library's strict reading), in the order of the
// guide, and the result must read as the guide says; for a text that cannot be computed,
// "error!!" and then the status line's text after two blanks. The guide's file form is checked
// too.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/core/answer_display.h"
#include "app/core/calculation_fault.h"
#include "app/core/eval_error_value.h"
#include "app/core/expression_reading.h"
#include "app/core/number_text.h"
#include "app/core/user_value_list.h"
#include "vexal.h"
#include "vexal_names.h"

namespace {

std::string ReadGuide() {
  std::ifstream in(NOMIKU_GUIDE_PATH, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// UTF-8 to UTF-16 for the guide's texts.
std::u16string Widen(const std::string& utf8) {
  std::u16string out;
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char c = utf8[i];
    char32_t code = c;
    int extra = 0;
    if (c >= 0xF0) {
      code = c & 0x07;
      extra = 3;
    } else if (c >= 0xE0) {
      code = c & 0x0F;
      extra = 2;
    } else if (c >= 0xC0) {
      code = c & 0x1F;
      extra = 1;
    }
    for (int k = 1; k <= extra && i + k < utf8.size(); ++k)
      code = (code << 6) | (utf8[i + k] & 0x3F);
    i += extra + 1;
    if (code >= 0x10000) {
      code -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(code));
    }
  }
  return out;
}

std::string Narrow(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

// The window's settings an example is computed with: "[表示桁 2 切り捨て]" or "[度数法]" after
// the answer; without them the defaults (表示桁 15, 四捨五入, radians).
struct Settings {
  int digits = nomiku::kDefaultDisplayDigits;
  nomiku::RoundingRule rule = nomiku::RoundingRule::kHalfAwayFromZero;
  bool degrees = false;
};

struct Example {
  int line;
  std::string expression;
  std::string shown;
  Settings settings;
};

Settings ReadSettings(const std::string& text) {
  Settings settings;
  static const char* const kRules[] = {"四捨五入", "切り捨て", "切り上げ"};
  std::istringstream words(text);
  std::string word;
  while (words >> word) {
    if (word == "度数法") {
      settings.degrees = true;
    } else if (word == "表示桁") {
      words >> settings.digits;
    } else {
      bool known = false;
      for (int rule = 0; rule < nomiku::kRoundingRuleCount; ++rule) {
        if (word != kRules[rule]) continue;
        settings.rule = nomiku::RoundingRuleFromSetting(rule);
        known = true;
      }
      EXPECT_TRUE(known) << "unknown setting " << word;
    }
  }
  return settings;
}

std::vector<Example> Examples(const std::string& guide) {
  static const std::regex kExample(R"(^    (\S.*?) +→ (.+)$)");
  std::vector<Example> examples;
  std::istringstream lines(guide);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::smatch m;
    if (!std::regex_match(line, m, kExample)) continue;
    static const std::regex kWithSettings(R"(^(.*?)  \[(.+)\]$)");
    std::smatch s;
    const std::string shown = m[2];
    if (std::regex_match(shown, s, kWithSettings)) {
      examples.push_back({number, m[1], s[1], ReadSettings(s[2])});
    } else {
      examples.push_back({number, m[1], shown, Settings()});
    }
  }
  return examples;
}

// What the answer box shows after Enter on `typed` (with the example's settings, or in
// hexadecimal when the guide shows a hexadecimal answer), with the user values the earlier
// examples defined; after "error!!", the status line.
std::u16string Shown(const std::string& typed, bool hexadecimal, const Settings& settings,
                     nomiku::UserValueList& values) {
  const std::u16string text = Widen(typed);
  const nomiku::PreparedCalculation prepared = nomiku::PrepareCalculation(text, values, u'.', u',');
  if (prepared.fault) {
    return u"error!!  " + nomiku::FaultOfReading(text, *prepared.fault).status_text;
  }
  VexalDiagnostic diagnostic{};
  const unsigned flags = VEXAL_STRICT | (settings.degrees ? VEXAL_DEGREES : 0u);
  const double result =
      VexalEvalExW(prepared.engine_text.c_str(), nomiku::kEvalErrorValue, flags, &diagnostic);
  if (nomiku::IsEvalError(result)) {
    const std::u16string reason = VexalErrorTextW(diagnostic.kind, 0x11);
    return u"error!!  " + nomiku::FaultOfLibrary(text, prepared, diagnostic.kind,
                                                 diagnostic.position, diagnostic.length, reason)
                              .status_text;
  }
  if (!prepared.name.empty()) values.StoreUserValue(prepared.name, result, u'.');
  const double answer = nomiku::ShownAnswer(result, hexadecimal, settings.digits, settings.rule);
  return *nomiku::AnswerDisplayText(answer, hexadecimal, settings.digits, u'.', u',');
}

TEST(GuideTest, IsUtf8WithByteOrderMarkAndCrLf) {
  const std::string guide = ReadGuide();
  ASSERT_GT(guide.size(), 3u);
  EXPECT_EQ(guide.substr(0, 3), "\xEF\xBB\xBF");
  size_t lone_line_feeds = 0;
  for (size_t i = 0; i < guide.size(); ++i) {
    if (guide[i] == '\n' && (i == 0 || guide[i - 1] != '\r')) ++lone_line_feeds;
  }
  EXPECT_EQ(lone_line_feeds, 0u);
  EXPECT_EQ(guide.substr(guide.size() - 2), "\r\n");
  EXPECT_NE(guide.find("Nomiku " NOMIKU_VERSION_TEXT), std::string::npos);
  // Japanese first, then English.
  const size_t japanese = guide.find("日本語");
  const size_t english = guide.find(" English\r\n");
  ASSERT_NE(japanese, std::string::npos);
  ASSERT_NE(english, std::string::npos);
  EXPECT_LT(japanese, english);
}

TEST(GuideTest, ExamplesComputeToWhatTheGuideShows) {
  const std::string guide = ReadGuide();
  const std::vector<Example> examples = Examples(guide);
  // Both languages carry the examples: every constant and function at least.
  ASSERT_GE(examples.size(), 2u * (vexal::kConstantCount + vexal::kFunctionCount));
  nomiku::UserValueList values;
  for (const Example& example : examples) {
    const bool hexadecimal = example.shown.rfind("0x", 0) == 0;
    const std::u16string shown = Shown(example.expression, hexadecimal, example.settings, values);
    EXPECT_EQ(shown, Widen(example.shown))
        << "line " << example.line << ": " << example.expression << " shows " << Narrow(shown);
  }
}

TEST(GuideTest, NamesEveryConstantAndFunctionInAnExample) {
  const std::vector<Example> examples = Examples(ReadGuide());
  std::vector<std::u16string_view> names(std::begin(vexal::kConstantNames),
                                         std::end(vexal::kConstantNames));
  names.insert(names.end(), std::begin(vexal::kFunctionNames), std::end(vexal::kFunctionNames));
  for (std::u16string_view wide_name : names) {
    const std::string name(wide_name.begin(), wide_name.end());  // ASCII
    const std::regex word(std::string(R"((^|[^A-Za-z_.]))") + name + R"(($|[^A-Za-z0-9_.]))");
    bool found = false;
    for (const Example& example : examples) found |= std::regex_search(example.expression, word);
    EXPECT_TRUE(found) << name << " has no example";
  }
}

}  // namespace

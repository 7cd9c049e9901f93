/*
 * Runs ParseStyleSheet on the style files in NOMIKU_STYLE_DIR and on damaged texts. Several bad
 * texts are the light style with one change, so a rejection points to that change.
 */
#include "winui/style_sheet.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace winui {
namespace {

// A file that cannot be opened yields an empty string, which then fails the has_value() assertion.
std::string ReadStyle(const char* name) {
  std::ifstream file(std::string(NOMIKU_STYLE_DIR) + "/" + name, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(StyleSheet, TheShippedStylesParse) {
  std::optional<StyleSheet> dark = ParseStyleSheet(ReadStyle("windows_modern_dark.nstyle"));
  ASSERT_TRUE(dark.has_value());
  EXPECT_EQ(dark->name, u"Windows11 Modern Dark");
  EXPECT_TRUE(dark->dark);
  EXPECT_EQ(dark->window, 0x202020u);
  std::optional<StyleSheet> light = ParseStyleSheet(ReadStyle("windows_modern_light.nstyle"));
  ASSERT_TRUE(light.has_value());
  EXPECT_EQ(light->name, u"Windows11 Modern Light");
  EXPECT_FALSE(light->dark);
}

TEST(StyleSheet, IncompleteOrMalformedTextsAreRejected) {
  std::string good = ReadStyle("windows_modern_light.nstyle");
  auto without = [&](const std::string& key) {
    std::string text = good;
    size_t at = text.find("\n" + key + " ");
    // From "\nname = X\n" with `at` 0, the nine characters after the first newline go, so the line
    // vanishes together with its own line end.
    text.erase(at + 1, text.find('\n', at + 1) - at);
    return text;
  };
  EXPECT_FALSE(ParseStyleSheet(without("menu_text")));
  EXPECT_FALSE(ParseStyleSheet(without("name")));
  EXPECT_FALSE(ParseStyleSheet(""));
  EXPECT_FALSE(ParseStyleSheet("nomiku-style 2\nname = X\n"));
  std::string bad_colour = good;
  bad_colour.replace(bad_colour.find("#F3F3F3"), 7, "#F3F3G3");
  EXPECT_FALSE(ParseStyleSheet(bad_colour));
  EXPECT_FALSE(ParseStyleSheet(good + "unknown_key = #000000\n"));
  // The explicit length keeps the bytes after the embedded zero.
  EXPECT_FALSE(ParseStyleSheet(std::string("\xff\xfe\x00\x01garbage", 8)));
}

}  // namespace
}  // namespace winui

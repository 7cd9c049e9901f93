/*
 * Checks how a theme id or a dark/light request ends in one style being set, and what is
 * remembered for the next request. The fixture swaps the platform's callbacks for lambdas over its
 * own members: a test sets names_, broken_ or light_, calls ApplyTheme or ApplyStyle, then reads
 * active_, tried_ or changes_. The last id and the remembered style names are globals that outlive
 * a test, so Reset has to run before each test and each table case; otherwise a repeated id would
 * change nothing.
 */
#include "common/vcl/theme.h"

#include <gtest/gtest.h>

#include <set>

namespace nomiku {
namespace {

// A style manager with the program's styles, and a settable app theme value.
class ThemeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The lambdas that Reset installs capture this test object, so the previous callbacks are kept
    // here for TearDown to put back before the object is gone.
    saved_ = CurrentThemePlatform();
    Reset();
  }
  void Reset() {
    active_ = u"Windows";
    changes_ = 0;
    gLastThemeId = -1;
    gThemeApplied = false;
    gDarkActive = false;
    gCurrentStyleName = u"Windows";
    gDarkStyleName.clear();
    gLightStyleName.clear();
    ThemePlatform& p = CurrentThemePlatform();
    p.style_names = [this] { return names_; };
    // An attempt is recorded even when it fails, while active_ and changes_ move only on success.
    p.try_set_style = [this](const std::u16string& name) {
      tried_.push_back(name);
      if (broken_.count(name)) return false;
      active_ = name;
      ++changes_;
      return true;
    };
    p.apps_use_light_theme = [this] { return light_; };
  }
  void TearDown() override { CurrentThemePlatform() = saved_; }

  ThemePlatform saved_;
  std::vector<std::u16string> names_ = {u"Windows", u"Windows11 Modern Dark",
                                        u"Windows11 Modern Light"};
  std::set<std::u16string> broken_;
  std::optional<std::uint32_t> light_;
  std::u16string active_ = u"Windows";
  std::vector<std::u16string> tried_;
  int changes_ = 0;
};

TEST_F(ThemeTest, ThemeIdsMapToTheVariant) {
  struct Case {
    int id;
    std::optional<std::uint32_t> apps_use_light_theme;
    const char16_t* style;
  };
  // For id 0 the system value decides, and only a stored 0 gives dark: 1, 7 and an absent value
  // all give light. Id -1 equals the reset value of gLastThemeId, yet it must still apply a style
  // on the first call.
  for (const Case& c :
       {Case{2, 1, u"Windows11 Modern Dark"}, Case{1, 0, u"Windows11 Modern Light"},
        Case{3, 0, u"Windows11 Modern Light"}, Case{-1, 0, u"Windows11 Modern Light"},
        Case{0, std::nullopt, u"Windows11 Modern Light"}, Case{0, 1, u"Windows11 Modern Light"},
        Case{0, 7, u"Windows11 Modern Light"}, Case{0, 0, u"Windows11 Modern Dark"}}) {
    Reset();
    light_ = c.apps_use_light_theme;
    ApplyTheme(c.id, u"", u"");
    EXPECT_EQ(active_, c.style) << "id " << c.id;
    EXPECT_EQ(gCurrentStyleName, c.style) << "id " << c.id;
    EXPECT_EQ(gLastThemeId, c.id);
  }
}

TEST_F(ThemeTest, RepeatedIdChangesNothingEvenWhenTheSystemChanged) {
  light_ = 1;
  ApplyTheme(0, u"", u"");
  EXPECT_EQ(active_, u"Windows11 Modern Light");
  light_ = 0;
  ApplyTheme(0, u"", u"");
  EXPECT_EQ(active_, u"Windows11 Modern Light");
  EXPECT_EQ(changes_, 1);
}

TEST_F(ThemeTest, SameVariantUnderAnotherIdOnlyUpdatesTheId) {
  ApplyTheme(1, u"", u"");
  ApplyTheme(3, u"", u"");
  EXPECT_EQ(changes_, 1);
  EXPECT_EQ(gLastThemeId, 3);
  ApplyTheme(2, u"", u"");
  EXPECT_EQ(active_, u"Windows11 Modern Dark");
  EXPECT_EQ(gDarkStyleName, u"Windows11 Modern Dark");
  EXPECT_EQ(gLightStyleName, u"Windows11 Modern Light");
}

TEST_F(ThemeTest, RememberedNameIsFoundInTheExactPass) {
  ApplyStyle(true, u"", u"");
  // Drops the attempts of the first search, so the single one left shows that the second search
  // went straight to the remembered name.
  tried_.clear();
  ApplyStyle(true, u"", u"");
  EXPECT_EQ(tried_, std::vector<std::u16string>{u"Windows11 Modern Dark"});
}

TEST_F(ThemeTest, UnknownNamesFallBackToTheKeyword) {
  ApplyStyle(false, u"Nope Dark", u"Nope Light");
  EXPECT_EQ(active_, u"Windows11 Modern Light");
}

TEST_F(ThemeTest, AStyleThatCannotBeSetIsSkipped) {
  names_.push_back(u"Second Dark");
  broken_.insert(u"Windows11 Modern Dark");
  ApplyStyle(true, u"", u"");
  EXPECT_EQ(active_, u"Second Dark");
  EXPECT_EQ(gDarkStyleName, u"Second Dark");
}

TEST_F(ThemeTest, NoDarkStyleLeavesEverythingAsItWas) {
  names_ = {u"Windows", u"Windows11 Modern Light"};
  ApplyStyle(true, u"", u"");
  EXPECT_EQ(active_, u"Windows");
  EXPECT_EQ(gCurrentStyleName, u"Windows");
  EXPECT_TRUE(gDarkStyleName.empty());
}

}  // namespace
}  // namespace nomiku

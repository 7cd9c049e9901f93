// The portable rules of the runtime helpers: tick arithmetic, argument quoting, path texts,
// packed stamps and temporary names.
#include <gtest/gtest.h>

#include <string>

#include "common/rtl/code_page_fit.h"
#include "common/rtl/command_line_quote.h"
#include "common/rtl/environment_text.h"
#include "common/rtl/packed_file_stamp.h"
#include "common/rtl/path_text.h"
#include "common/rtl/ticks.h"
#include "common/text/wide_text.h"

namespace nomiku {
namespace {

TEST(TicksElapsedTest, MeasuresAcrossOneWrapOfTheCounter) {
  struct Case {
    uint32_t now, start, expected;
  };
  // Without a wrap the result is plain subtraction. When now lies below start, the expected value
  // is (0xFFFFFFFF - start) + now: for start 0xFFFFFFF0 and now 5 that is 15 + 5 = 20.
  const Case cases[] = {
      {100, 100, 0},        {1500, 500, 1000},
      {5, 0xFFFFFFF0u, 20},  // one less than the modular difference of 21
      {0, 0xFFFFFFFFu, 0},  {0xFFFFFFFFu, 0, 0xFFFFFFFFu},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TicksElapsed(c.now, c.start), c.expected) << c.now << " - " << c.start;
  }
}

// A script path must reach the command interpreter unchanged: a character that the code page
// lacks or writes as a look-alike makes the text unusable.
TEST(CodePageFitTest, OnlyAnExactRoundTripFits) {
  const struct {
    const char16_t* text;
    bool usedDefault;
    const char16_t* readBack;
    bool fits;
  } cases[] = {
      {u"C:\\caf\u00e9\\Nomiku.exe", false, u"C:\\caf\u00e9\\Nomiku.exe", true},
      {u"C:\\\u65e5\u672c\\Nomiku.exe", false, u"C:\\\u65e5\u672c\\Nomiku.exe",
       true},  // Japanese code page
      {u"C:\\\u65e5\u672c\\Nomiku.exe", true, u"C:\\??\\Nomiku.exe", false},
      {u"C:\\\u0101\\Nomiku.exe", false, u"C:\\a\\Nomiku.exe", false},  // best fit
      {u"C:\\what?\\x", false, u"C:\\what?\\x", true},  // a real "?" is no replacement
      {u"", false, u"", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsExactInCodePage(c.text, c.usedDefault, c.readBack), c.fits) << ToUtf8(c.text);
  }
}

// The flags each console code page accepts for an exact conversion: UTF-8 (a console set to
// 65001) and GB 18030 refuse the best-fit switch and the default-character report, which would
// make every conversion fail.
TEST(CodePageFitTest, ConversionFlagsEachCodePageAccepts) {
  const struct {
    uint32_t codePage, flags;
    bool reportsDefault;
  } cases[] = {
      {437, 0x400, true},   {850, 0x400, true},   {932, 0x400, true}, {1252, 0x400, true},
      {65001, 0x80, false}, {54936, 0x80, false}, {65000, 0, false},  {42, 0, false},
      {50220, 0, false},    {50222, 0, false},    {50229, 0, false},  {57002, 0, false},
      {57011, 0, false},
  };
  for (const auto& c : cases) {
    const CodePageConversion conversion = ExactConversionFor(c.codePage);
    EXPECT_EQ(conversion.flags, c.flags) << c.codePage;
    EXPECT_EQ(conversion.reportsDefaultChar, c.reportsDefault) << c.codePage;
  }
}

// Only the characters between the first and the last decide whether quotes are added; the empty
// text is the exception and becomes a bare pair of quotes. Once quoting is decided, every quote in
// the text is doubled, even one at the end: in the last row the inner quote triggers it, and the
// final one is then written twice before the closing quote.
TEST(QuoteIfNeededTest, QuotesOnlyForInnerSeparatorsAndQuotes) {
  struct Case {
    std::u16string text, expected;
  };
  const Case cases[] = {
      {u"C:\\Program Files\\x.bat", u"\"C:\\Program Files\\x.bat\""},
      {u"C:\\Temp\\x.bat", u"C:\\Temp\\x.bat"},
      {u"", u"\"\""},
      {u"abc ", u"abc "},        // last character is never looked at
      {u" abc", u" abc"},        // nor the first
      {u"  ", u"  "},            // two characters are never quoted
      {u"a b", u"\"a b\""},      // shortest text that can be quoted
      {u"a\"b", u"\"a\"\"b\""},  // inner quote doubled
      {u"a\tb", u"\"a\tb\""},    // the extra character
      {u"a\nb", u"\"a\nb\""},    // line feed
      {u"a\"b c\"", u"\"a\"\"b c\"\"\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QuoteIfNeeded(c.text, kTab, kDoubleQuote), c.expected) << ToUtf8(c.text);
  }
}

// With ' as the quote character a double quote is ordinary text, so it neither triggers quoting
// nor gets doubled.
TEST(QuoteIfNeededTest, UsesTheCallersCharacters) {
  EXPECT_EQ(QuoteIfNeeded(u"a;b", u';', u'\''), u"'a;b'");
  EXPECT_EQ(QuoteIfNeeded(u"a'b", u';', u'\''), u"'a''b'");
  EXPECT_EQ(QuoteIfNeeded(u"a\"b", u';', u'\''), u"a\"b");
}

// The extension starts at the last dot after the last backslash, so the dot in the folder A.b is
// left alone and a.b.c loses only .c. A name without a dot simply gets the new text appended.
TEST(PathTextTest, ChangeFileExtWorksOnTheFileNamePartOnly) {
  EXPECT_EQ(ChangeFileExt(u"C:\\A\\Nomiku.exe", u".ini"), u"C:\\A\\Nomiku.ini");
  EXPECT_EQ(ChangeFileExt(u"C:\\A.b\\Nomiku", u".ini"), u"C:\\A.b\\Nomiku.ini");
  EXPECT_EQ(ChangeFileExt(u"C:\\A\\Nomiku.ex$", u".jpn"), u"C:\\A\\Nomiku.jpn");
  // The new text is attached as given and no dot is supplied, which allows a suffix such as
  // Ostrega.exe to extend the base name.
  EXPECT_EQ(ChangeFileExt(u"C:\\A\\Nomiku.exe", u"Ostrega.exe"), u"C:\\A\\NomikuOstrega.exe");
  EXPECT_EQ(ChangeFileExt(u"Nomiku.exe", u""), u"Nomiku");
  EXPECT_EQ(ChangeFileExt(u"a.b.c", u".d"), u"a.b.d");
}

TEST(PathTextTest, ExtractsFolderAndName) {
  EXPECT_EQ(ExtractFilePath(u"C:\\A\\B\\x.exe"), u"C:\\A\\B\\");
  EXPECT_EQ(ExtractFilePath(u"x.exe"), u"");
  EXPECT_EQ(ExtractFileDir(u"C:\\A\\B\\x.exe"), u"C:\\A\\B");
  EXPECT_EQ(ExtractFileDir(u"C:\\x.exe"), u"C:\\");  // a drive root keeps its backslash
  EXPECT_EQ(ExtractFileDir(u"\\\\srv\\apps\\x.exe"), u"\\\\srv\\apps");
  EXPECT_EQ(ExtractFileName(u"C:\\A\\x.exe"), u"x.exe");
  EXPECT_EQ(ExtractFileName(u"C:x.exe"), u"x.exe");
  EXPECT_EQ(IncludeTrailingBackslash(u"C:\\A"), u"C:\\A\\");
  EXPECT_EQ(IncludeTrailingBackslash(u"C:\\A\\"), u"C:\\A\\");
}

// FolderKey turns each colon and each backslash into one underscore, so "C:\" contributes two,
// while blanks and parentheses stay. StartsWithText compares characters and not whole folders,
// hence FILES2 matches FILES; an empty prefix matches nothing.
TEST(PathTextTest, SettingsLocationTexts) {
  EXPECT_EQ(CollapseCurrentFolderSegments(u"C:\\.\\A\\.\\B\\x.exe"), u"C:\\A\\B\\x.exe");
  EXPECT_EQ(FolderKey(u"C:\\Program Files (x86)\\Calc"), u"C__Program Files (x86)_Calc");
  EXPECT_EQ(FolderKey(u"\\\\srv\\apps"), u"__srv_apps");
  EXPECT_EQ(FirstFolderComponent(u"Morivane\\C__Calc\\"), u"Morivane");
  EXPECT_EQ(FirstFolderComponent(u"Morivane"), u"Morivane");
  EXPECT_TRUE(StartsWithText(u"C:\\PROGRAM FILES2\\X", u"C:\\PROGRAM FILES"));
  EXPECT_FALSE(StartsWithText(u"C:\\X", u""));
}

// Each step drops the last folder of the relative path and appends the file name. The folder that
// was passed in is not a candidate itself, and neither is the bare root, so a path of one folder
// or none gives an empty list.
TEST(PathTextTest, MigrationLooksInParentFoldersNearestFirst) {
  using Paths = std::vector<std::u16string>;
  EXPECT_EQ(SettingsMigrationCandidates(u"A:\\", u"Morivane\\", u"Nomiku.ini"), Paths{});
  EXPECT_EQ(SettingsMigrationCandidates(u"A:\\", u"Morivane\\C__Calc\\", u"Nomiku.ini"),
            Paths{u"A:\\Morivane\\Nomiku.ini"});
  // The parentheses around Paths keep the comma between its two elements from being read as a
  // separator of macro arguments.
  EXPECT_EQ(SettingsMigrationCandidates(u"A:\\", u"M\\X\\Y\\", u"N.ini"),
            (Paths{u"A:\\M\\X\\N.ini", u"A:\\M\\N.ini"}));
  EXPECT_EQ(SettingsMigrationCandidates(u"A:\\", u"", u"N.ini"), Paths{});
}

// The fields are year - 1980 from bit 25, month from 21, day from 16, hour from 11, minute from 5,
// and seconds halved, so 45 is stored as 22. Seven bits of year cover 1980 to 2107, and years
// outside give 0. From 2044 the year offset reaches 64, which sets the sign bit. In the last check
// minute 1 counts 32 and second 58 counts 29, so the distance is 3.
TEST(PackedFileStampTest, PacksTheDosLayout) {
  EXPECT_EQ(PackFileStamp(1980, 1, 1, 0, 0, 0), 0x00210000);
  EXPECT_EQ(PackFileStamp(2001, 6, 15, 12, 30, 45),
            (21 << 25) | (6 << 21) | (15 << 16) | (12 << 11) | (30 << 5) | 22);
  EXPECT_EQ(PackFileStamp(1979, 12, 31, 23, 59, 59), 0);
  EXPECT_EQ(PackFileStamp(2108, 1, 1, 0, 0, 0), 0);
  EXPECT_LT(PackFileStamp(2044, 1, 1, 0, 0, 0), 0);
  EXPECT_GT(PackFileStamp(2043, 12, 31, 23, 59, 58), 0);
  // Across a minute boundary the packed distance is not the distance in seconds.
  EXPECT_EQ(PackFileStamp(2020, 5, 5, 12, 1, 0) - PackFileStamp(2020, 5, 5, 12, 0, 58), 3);
}

TEST(PackedFileStampTest, NewerByMargin) {
  struct Case {
    int32_t candidate, current, margin;
    bool newer;
  };
  // The margin is inclusive and counted in packed units: 1000 - 970 = 30 is enough for a margin of
  // 30, and 1000 - 971 = 29 is not.
  const Case cases[] = {
      {1000, 970, 30, true},
      {1000, 971, 30, false},
      {1000, 985, 15, true},
      {1000, 990, 15, false},
      {29, -1, 30, true},
      {28, -1, 30, false},
      {INT32_MIN, INT32_MAX, 30, false},  // no wrap of the subtraction
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsStampNewerBy(c.candidate, c.current, c.margin), c.newer)
        << c.candidate << " vs " << c.current;
  }
}

TEST(EnvironmentTextTest, FoldersAndTemporaryNames) {
  EXPECT_EQ(FolderFromEnvironmentValue(u"C:\\Temp"), u"C:\\Temp\\");
  EXPECT_EQ(FolderFromEnvironmentValue(u"C:\\Temp\\"), u"C:\\Temp\\");
  EXPECT_EQ(FolderFromEnvironmentValue(u""), u"\\");
  // The number 0x1A2B is padded to eight hex digits, and only the low byte of the next one is
  // kept, as two digits: 0x17F gives 7F. The folder is prepended as it stands.
  EXPECT_EQ(FormatTempFileName(u"C:\\T\\", u"x", 0x1A2B, 0x17F, u".bat"),
            u"C:\\T\\x00001A2B7F.bat");
  EXPECT_EQ(FormatTempFileName(u"", u"$$update", 0xFFFFFFFFu, 0, u".bat"),
            u"$$updateFFFFFFFF00.bat");
}

// The primary language is the low ten bits of the identifier: 0x0411 and 0x0811 both leave 0x11,
// whereas 0x0412 leaves 0x12.
TEST(EnvironmentTextTest, JapaneseIsThePrimaryLanguage) {
  EXPECT_TRUE(IsJapaneseLocaleId(0x0411));
  EXPECT_TRUE(IsJapaneseLocaleId(0x0811));   // any sublanguage
  EXPECT_FALSE(IsJapaneseLocaleId(0x0804));  // Chinese
  EXPECT_FALSE(IsJapaneseLocaleId(0x0412));  // Korean
  EXPECT_FALSE(IsJapaneseLocaleId(0x0409));  // English
}

}  // namespace
}  // namespace nomiku

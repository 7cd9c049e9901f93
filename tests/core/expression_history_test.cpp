// The expression history: the move to the top, and the file that keeps it across runs and
// windows.
#include "app/core/expression_history.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/settings/mem_ini_file.h"
#include "tests/core/temp_folder.h"

namespace nomiku {
namespace {

using Texts = std::vector<std::u16string>;

TEST(ExpressionHistoryTest, AnExpressionEnteredAgainMovesToTheTop) {
  ExpressionHistory history;
  EXPECT_EQ(history.Add(u"sin(1)"), -1);
  EXPECT_EQ(history.Add(u"x = 2+3"), -1);
  EXPECT_EQ(history.Add(u"1+1"), -1);
  // Letter case is ignored; the text as typed now takes the place at the top.
  EXPECT_EQ(history.Add(u"SIN(1)"), 2);
  EXPECT_EQ(history.Add(u"x=2+3"), -1);  // blanks count
  EXPECT_EQ(history.Add(u"\u00C4+1"), -1);
  EXPECT_EQ(history.Add(u"\u00E4+1"), 0);
  EXPECT_EQ(history.entries(), (Texts{u"\u00E4+1", u"x=2+3", u"SIN(1)", u"1+1", u"x = 2+3"}));
}

TEST(ExpressionHistoryTest, MergesItsOwnEntriesOnTopOfTheStoredOnes) {
  ExpressionHistory history;
  history.Load({u"a", u"b", u"", u"B", u"c"});
  EXPECT_EQ(history.entries(), (Texts{u"a", u"b", u"c"}));
  EXPECT_FALSE(history.HasChanges());
  // Another window has saved "x" and "c" since; this one entered "c" again and then "d".
  history.Add(u"C");
  history.Add(u"d");
  EXPECT_EQ(history.MergeInto({u"x", u"c", u"a", u"b"}), (Texts{u"d", u"C", u"x", u"a", u"b"}));
  history.ForgetChanges();
  EXPECT_EQ(history.MergeInto({u"y"}), (Texts{u"y"}));
  // Cleared: the stored entries go too, and what is entered afterwards is all there is.
  history.Clear();
  EXPECT_TRUE(history.entries().empty());
  EXPECT_EQ(history.MergeInto({u"x", u"y"}), Texts{});
  history.Add(u"e");
  EXPECT_EQ(history.MergeInto({u"x", u"y"}), Texts{u"e"});
  // Turned on in the middle of a run: the whole history goes into the file.
  history.ForgetChanges();
  history.Add(u"f");
  history.ForgetChanges();
  history.MarkAllChanged();
  EXPECT_EQ(history.MergeInto({u"z"}), (Texts{u"f", u"e", u"z"}));
}

TEST(ExpressionHistoryTest, KeepsTheLastHundred) {
  ExpressionHistory history;
  Texts stored;
  for (int i = 0; i < 100; ++i)
    stored.push_back(u"s" + std::u16string(1, u'0' + i % 10) + u"+" +
                     std::u16string(1, u'0' + i / 10));
  for (int i = 0; i < 3; ++i) history.Add(u"n" + std::u16string(1, u'0' + i));
  Texts merged = history.MergeInto(stored);
  ASSERT_EQ(merged.size(), 100u);
  EXPECT_EQ(merged[0], u"n2");
  EXPECT_EQ(merged[3], stored[0]);
  EXPECT_EQ(merged[99], stored[96]);
}

TEST(ExpressionHistoryTest, FileBesideTheSettings) {
  EXPECT_EQ(HistoryFilePath(u"C:\\Users\\u\\AppData\\Roaming\\Morivane\\Nomiku.ini"),
            u"C:\\Users\\u\\AppData\\Roaming\\Morivane\\Nomiku.history.ini");
  EXPECT_EQ(HistoryFilePath(u"D:\\Tools\\NOMIKU.INI"), u"D:\\Tools\\NOMIKU.history.ini");
  EXPECT_EQ(HistoryFilePath(u""), u"");
}

TEST(ExpressionHistoryTest, TwoWindowsSaveIntoOneFileAndTurningOffRemovesIt) {
  TempFolder folder;
  const std::u16string path = folder.File("Nomiku.history.ini");
  MemIniFile first_file(path);
  MemIniFile second_file(path);
  ExpressionHistory first;
  ExpressionHistory second;
  first.Add(u"1+1");
  ASSERT_TRUE(SaveHistoryMerged(first_file, first));
  EXPECT_FALSE(first.HasChanges());
  second.Add(u"2+2");
  ASSERT_TRUE(SaveHistoryMerged(second_file, second));
  first.Add(u"3+3");
  first.Add(u"2+2");
  ASSERT_TRUE(SaveHistoryMerged(first_file, first));
  EXPECT_EQ(ReadStoredHistory(MemIniFile(path)), (Texts{u"2+2", u"3+3", u"1+1"}));

  // A shorter history leaves no entry of the longer one behind.
  first.Clear();
  first.Add(u"4+4");
  ASSERT_TRUE(SaveHistoryMerged(first_file, first));
  EXPECT_EQ(folder.Read("Nomiku.history.ini"), "[History]\r\nCount=1\r\n0=4+4\r\n");

  ASSERT_TRUE(std::filesystem::exists(folder.path() / "Nomiku.history.ini.bak"));
  EXPECT_TRUE(RemoveHistoryFile(path));
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "Nomiku.history.ini"));
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "Nomiku.history.ini.bak"));
  EXPECT_TRUE(RemoveHistoryFile(path));
  EXPECT_TRUE(MemIniFile(path).ReadSection(u"History").empty());
}

TEST(ExpressionHistoryTest, AFailedSaveKeepsTheChangesForTheNext) {
  TempFolder folder;
  // A folder where the file should be: it cannot be read or replaced.
  std::filesystem::create_directory(folder.path() / "Nomiku.history.ini");
  const std::u16string path = folder.File("Nomiku.history.ini");
  MemIniFile file(path);
  ExpressionHistory history;
  history.Add(u"5*5");
  EXPECT_FALSE(SaveHistoryMerged(file, history));
  EXPECT_TRUE(history.HasChanges());
  std::filesystem::remove(folder.path() / "Nomiku.history.ini");
  history.Add(u"6*6");
  ASSERT_TRUE(SaveHistoryMerged(file, history));
  EXPECT_EQ(ReadStoredHistory(MemIniFile(path)), (Texts{u"6*6", u"5*5"}));
}

}  // namespace
}  // namespace nomiku

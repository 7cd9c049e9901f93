/*
 * Checks that saving merges one window's own changes into the settings file as it is at that
 * moment, instead of overwriting what another window saved. The tests load a list through one
 * MemIniFile, replace the file on disk behind it, and then call SaveUserValuesMerged. The link
 * between the two is the list's record of changed names: storing and deleting add to it, a
 * successful save empties it, and a failed one leaves it for the next try.
 * ReloadUserValuesIfFileChanged works the other way and brings the file's new state into the list
 * without losing pending changes.
 */
#include "app/core/user_value_merge.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/core/stored_user_values.h"
#include "app/core/user_value_list.h"
#include "common/settings/mem_ini_file.h"
#include "tests/core/temp_folder.h"

namespace nomiku {
namespace {

// One window's session against a file that another window changes meanwhile: the window loads
// `before`, the file becomes `now` (written by someone else), the window does `act` and saves.
struct MergeCase {
  // Names the case in the trace of a failed check.
  const char* what;
  // Entries in their stored form, "name,value", with the top one first; the same holds for `now`
  // and `expected`.
  std::vector<std::u16string> before;
  std::vector<std::u16string> now;
  // Runs on the loaded list after the file has changed on disk, so the list still shows `before`.
  std::function<void(UserValueList&)> act;
  // The whole list in the file after the save, entries that cannot be shown included.
  std::vector<std::u16string> expected;
};

// The section laid out as a save writes it, with the count first and keys from 0. Each char16_t is
// narrowed to one char, so entries must be ASCII.
std::string SectionText(const std::vector<std::u16string>& stored) {
  std::string text = "[userValList]\r\nCount=" + std::to_string(stored.size()) + "\r\n";
  for (size_t i = 0; i < stored.size(); ++i) {
    text += std::to_string(i) + "=" + std::string(stored[i].begin(), stored[i].end()) + "\r\n";
  }
  return text;
}

// Deletes through the selection, as DeleteSelected requires. `name` must match a shown entry in
// exact case. A failed ASSERT leaves only this helper; the calling test goes on.
void Delete(UserValueList& list, std::u16string_view name) {
  for (size_t i = 0; i < list.size(); ++i) {
    if (UserValueName(list.entries()[i].text) == name) list.Select(static_cast<int>(i));
  }
  ASSERT_TRUE(list.DeleteSelected()) << std::string(name.begin(), name.end());
}

class UserValueMergeTest : public ::testing::Test {
 protected:
  std::u16string Path() const { return folder_.File("Nomiku.ini"); }

  TempFolder folder_;
};

TEST_F(UserValueMergeTest, AppliesOnlyThisWindowsChangesToTheFileAsItIsNow) {
  // The expected lists follow two rules: a value stored here goes on top, and everything else
  // keeps the file's order, not the order this window loaded. In the second case the window has a,
  // b and the file b, a; storing "a" gives a,9 and then b,5.
  const MergeCase cases[] = {
      {"an added value joins the other window's",
       {u"a,1"},
       {u"b,2", u"a,1"},
       [](UserValueList& l) { l.StoreUserValue(u"c", 3, u'.'); },
       {u"c,3", u"b,2", u"a,1"}},
      {"a replacement changes that entry only",
       {u"a,1", u"b,2"},
       {u"b,5", u"a,1"},
       [](UserValueList& l) { l.StoreUserValue(u"a", 9, u'.'); },
       {u"a,9", u"b,5"}},
      {"a replacement wins over the other window's value of the same name",
       {u"x,1"},
       {u"x,2", u"y,4"},
       [](UserValueList& l) { l.StoreUserValue(u"X", 3, u'.'); },
       {u"X,3", u"y,4"}},
      {"storing a value again counts, also with the same value",
       {u"x,1"},
       {u"x,2"},
       [](UserValueList& l) { l.StoreUserValue(u"x", 1, u'.'); },
       {u"x,1"}},
      {"a deletion removes that name only",
       {u"a,1", u"b,2"},
       {u"c,3", u"a,1", u"b,2"},
       [](UserValueList& l) { Delete(l, u"b"); },
       {u"c,3", u"a,1"}},
      {"delete all removes exactly the entries this window showed",
       {u"a,1", u"b,2", u"bad,abc"},
       {u"c,3", u"a,1", u"bad,abc", u"b,2", u"other,xyz"},
       [](UserValueList& l) { l.DeleteAll(); },
       {u"c,3", u"bad,abc", u"other,xyz"}},
      {"a name hidden under the shown one stays when the shown one changes",
       {u"a,1", u"A,2"},
       {u"a,1", u"A,2"},
       [](UserValueList& l) { Delete(l, u"a"); },
       {u"A,2"}},
      {"and when the shown one has left the file already",
       {u"a,1", u"A,2"},
       {u"A,2"},
       [](UserValueList& l) { l.StoreUserValue(u"a", 3, u'.'); },
       {u"a,3", u"A,2"}},
      {"an exact copy hidden under the shown one stays once",
       {u"a,1", u"a,1"},
       {u"a,1", u"a,1"},
       [](UserValueList& l) { l.StoreUserValue(u"a", 3, u'.'); },
       {u"a,3", u"a,1"}},
      {"delete all, then a new value",
       {u"a,1"},
       {u"c,3", u"a,1"},
       [](UserValueList& l) {
         // Both steps count. The deletion takes away "a", which this window showed, but not "c",
         // which it never saw; "n" then goes on top.
         l.DeleteAll();
         l.StoreUserValue(u"n", 5, u'.');
       },
       {u"n,5", u"c,3"}},
      {"no change keeps the file's list as it is",
       {u"a,1"},
       {u"b,2", u"a,1", u"odd entry"},
       [](UserValueList&) {},
       {u"b,2", u"a,1", u"odd entry"}},
      {"a value stored then deleted here is gone",
       {},
       {u"x,5", u"k,1"},
       [](UserValueList& l) {
         // "x" was not in the file when this window loaded it. The deletion is still recorded by
         // name, so it also removes the x,5 that the other window wrote meanwhile.
         l.StoreUserValue(u"x", 1, u'.');
         Delete(l, u"x");
       },
       {u"k,1"}},
  };
  for (const MergeCase& c : cases) {
    SCOPED_TRACE(c.what);
    folder_.Write("Nomiku.ini", SectionText(c.before));
    // Must be opened before the file is written again: the case depends on `ini` and the list
    // holding the old content.
    MemIniFile ini(Path());
    UserValueList list;
    list.LoadUserValues(ini, u'.');
    // The other window's file, with lines this program does not write itself.
    folder_.Write("Nomiku.ini", "; by hand\r\n[Theme]\r\nThemeID=2\r\n" + SectionText(c.now) +
                                    "; note\r\nextra=kept\r\n[Other]\r\nk=v\r\n");
    c.act(list);
    ASSERT_TRUE(SaveUserValuesMerged(ini, list));
    EXPECT_TRUE(list.changes().empty());
    // A new object reads from disk, so these checks see what was written and not what `ini` has in
    // memory.
    MemIniFile saved(Path());
    EXPECT_EQ(ReadStoredUserValues(saved), c.expected);
    // "extra" stands in the same section but is not a numbered key, so rewriting the list must
    // leave it there.
    EXPECT_EQ(saved.ReadString(u"userValList", u"extra", u""), u"kept");
    EXPECT_EQ(saved.ReadString(u"Other", u"k", u""), u"v");
    EXPECT_EQ(saved.ReadInteger(u"Theme", u"ThemeID", 0), 2);
    EXPECT_NE(folder_.Read("Nomiku.ini").find("; by hand\r\n"), std::string::npos);
    EXPECT_NE(folder_.Read("Nomiku.ini").find("; note\r\n"), std::string::npos);
  }
}

TEST_F(UserValueMergeTest, TwoWindowsClosedInEitherOrderKeepBothValues) {
  for (bool a_closes_first : {true, false}) {
    SCOPED_TRACE(a_closes_first ? "A first" : "B first");
    folder_.Write("Nomiku.ini", SectionText({u"old,1", u"gone,2"}));
    // Both windows read the same file before either saves, so whichever closes second saves from a
    // stale copy.
    MemIniFile ini_a(Path()), ini_b(Path());
    UserValueList a, b;
    a.LoadUserValues(ini_a, u'.');
    b.LoadUserValues(ini_b, u'.');
    a.StoreUserValue(u"a", 1, u'.');
    b.StoreUserValue(u"b", 2, u'.');
    Delete(b, u"gone");
    // Makes the extra step handed to SaveUserValuesMerged, which writes a window's other settings
    // in the same save. `left` is captured by value because the inner function outlives this call.
    auto place = [](int left) {
      return [left](MemIniFile& ini) { ini.WriteInteger(u"FormMain", u"Left", left); };
    };
    if (a_closes_first) {
      ASSERT_TRUE(SaveUserValuesMerged(ini_a, a, place(10)));
      ASSERT_TRUE(SaveUserValuesMerged(ini_b, b, place(20)));
    } else {
      ASSERT_TRUE(SaveUserValuesMerged(ini_b, b, place(20)));
      ASSERT_TRUE(SaveUserValuesMerged(ini_a, a, place(10)));
    }
    MemIniFile saved(Path());
    // The second window to close puts its value above the first one's. "gone" is missing either
    // way: when b closes first, a still has it loaded but did not change it, so a must not write
    // it back.
    const std::vector<std::u16string> expected =
        a_closes_first ? std::vector<std::u16string>{u"b,2", u"a,1", u"old,1"}
                       : std::vector<std::u16string>{u"a,1", u"b,2", u"old,1"};
    EXPECT_EQ(ReadStoredUserValues(saved), expected);
    // Placement is each window's own: the last one closed wins.
    EXPECT_EQ(saved.ReadInteger(u"FormMain", u"Left", 0), a_closes_first ? 20 : 10);
  }
}

TEST_F(UserValueMergeTest, AFailedSaveKeepsItsChangesForTheNextOne) {
  folder_.Write("Nomiku.ini", SectionText({u"a,1"}));
  MemIniFile ini(Path());
  UserValueList list;
  list.LoadUserValues(ini, u'.');
  list.StoreUserValue(u"n", 2, u'.');
  // Something that is no file stands in the file's place: nothing can be read or written.
  std::filesystem::remove(folder_.path() / "Nomiku.ini");
  // A folder of the same name makes both the reading and the writing fail.
  std::filesystem::create_directory(folder_.path() / "Nomiku.ini");
  EXPECT_FALSE(SaveUserValuesMerged(ini, list));
  EXPECT_EQ(ini.LastError().kind, platform_file::FileErrorKind::kNotAFile);
  // If the failed save cleared the record, the value "n" would be missing from the next one
  // without any error.
  EXPECT_FALSE(list.changes().empty());
  std::filesystem::remove(folder_.path() / "Nomiku.ini");
  folder_.Write("Nomiku.ini", SectionText({u"b,3", u"a,1"}));
  // The retry merges into the file as it is now, so "b", added in the meantime, stays below "n".
  ASSERT_TRUE(SaveUserValuesMerged(ini, list));
  EXPECT_EQ(ReadStoredUserValues(MemIniFile(Path())),
            (std::vector<std::u16string>{u"n,2", u"b,3", u"a,1"}));
  // Saved changes are not applied again: a value the other window adds back stays.
  folder_.Write("Nomiku.ini", SectionText({u"n,7", u"a,1"}));
  // With no changes on record the file's n,7 stands, although this list still holds n=2.
  ASSERT_TRUE(SaveUserValuesMerged(ini, list));
  EXPECT_EQ(ReadStoredUserValues(MemIniFile(Path())),
            (std::vector<std::u16string>{u"n,7", u"a,1"}));
}

TEST_F(UserValueMergeTest, AFileUnreadableAtStartIsMergedIntoOnceItCanBeRead) {
  std::filesystem::create_directory(folder_.path() / "Nomiku.ini");
  MemIniFile ini(Path());
  // Here the list starts empty because reading failed, not because the file has no values. Writing
  // it out as the whole list would erase "keep" once the file is back.
  ASSERT_TRUE(ini.ReadFailed());
  UserValueList list;
  list.LoadUserValues(ini, u'.');
  list.StoreUserValue(u"n", 2, u'.');
  std::filesystem::remove(folder_.path() / "Nomiku.ini");
  folder_.Write("Nomiku.ini", SectionText({u"keep,1"}));
  ASSERT_TRUE(SaveUserValuesMerged(ini, list));
  EXPECT_EQ(ReadStoredUserValues(MemIniFile(Path())),
            (std::vector<std::u16string>{u"n,2", u"keep,1"}));
}

TEST_F(UserValueMergeTest, DamagedCountIsNotOverwritten) {
  folder_.Write("Nomiku.ini", "[userValList]\r\nCount=2x\r\n0=a,1\r\n1=b,2\r\n");
  MemIniFile ini(Path());
  UserValueList list;
  list.LoadUserValues(ini, u'.');
  list.StoreUserValue(u"z", 7, u'.');
  // "2x" is no number, so the merge reads every numbered entry and finds both a and b. Taken as
  // zero, the count would have cost both; the new one is 3.
  ASSERT_TRUE(SaveUserValuesMerged(ini, list));
  EXPECT_EQ(folder_.Read("Nomiku.ini"), "[userValList]\r\nCount=3\r\n0=z,7\r\n1=a,1\r\n2=b,2\r\n");
}

TEST_F(UserValueMergeTest, ListFollowsAnotherWindowsSaveAndKeepsItsPendingChanges) {
  folder_.Write("Nomiku.ini", SectionText({u"x,1", u"k,2"}));
  // With this check on the list's section, the empty file written at the end counts as damaged,
  // not as a list without values.
  MemIniFile ini(Path(), MemIniFile::DamageCheck{u"userValList"});
  UserValueList list;
  list.LoadUserValues(ini, u'.');
  list.StoreUserValue(u"third", 1.0 / 3, u'.');  // pending: not saved yet
  // The file is as it was loaded, so there is nothing to follow, and the unsaved value alone must
  // not cause a reload.
  EXPECT_FALSE(ReloadUserValuesIfFileChanged(ini, list));
  folder_.Write("Nomiku.ini", SectionText({u"x,5", u"new,7"}));
  // The list takes over the file's state: x becomes 5, "k" disappears and "new" is added. The
  // pending "third" is then applied on top, as a save would do.
  ASSERT_TRUE(ReloadUserValuesIfFileChanged(ini, list));
  std::vector<std::u16string> texts;
  for (const UserValue& entry : list.entries()) texts.push_back(entry.text);
  EXPECT_EQ(texts, (std::vector<std::u16string>{u"third=0.333333333333333", u"x=5", u"new=7"}));
  EXPECT_EQ(list.entries()[0].value, 1.0 / 3);  // the full value, not the text's
  // Following the file is not saving: "third" must stay on record, or the next save would leave it
  // out. The other window's values are not recorded as changes of this one.
  EXPECT_EQ(list.changes().names, std::vector<std::u16string>{u"third"});
  EXPECT_FALSE(ReloadUserValuesIfFileChanged(ini, list));
  // A damaged file is not followed.
  folder_.Write("Nomiku.ini", "");
  EXPECT_FALSE(ReloadUserValuesIfFileChanged(ini, list));
  // The entries stay as they were; following the empty file would have emptied the list on screen.
  EXPECT_EQ(list.size(), 3u);
}

}  // namespace
}  // namespace nomiku

#include "app/core/user_value_list.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "app/core/number_text.h"
#include "common/settings/mem_ini_file.h"
#include "tests/core/temp_folder.h"

namespace nomiku {
namespace {

// The display texts, top first, so that one comparison covers names, order and count. The text
// holds at most fifteen digits of a value; tests that need the exact double compare `value`
// itself.
std::vector<std::u16string> Texts(const UserValueList& list) {
  std::vector<std::u16string> texts;
  for (const UserValue& entry : list.entries()) texts.push_back(entry.text);
  return texts;
}

// The first equals sign ends the name, so " my val \t=1=2" drops "1=2" along with the sign.
// Trimming takes the outer spaces and the tab but keeps the space inside "my val", and a text that
// starts with the sign gives an empty name.
TEST(UserValueNameTest, TakesTheTrimmedTextBeforeTheFirstEquals) {
  EXPECT_EQ(UserValueName(u"r=2.5"), u"r");
  EXPECT_EQ(UserValueName(u" my val \t=1=2"), u"my val");
  EXPECT_EQ(UserValueName(u"  plain  "), u"plain");
  EXPECT_EQ(UserValueName(u"=5"), u"");
}

TEST(UserValueListTest, NewEntriesGoOnTopAndReplaceSameNameIgnoringCase) {
  UserValueList list;
  // The result is the index the replaced entry had before the new one went on top, or -1 for a new
  // name. Further down "A" replaces "a", the last of c, b, a, and so returns 2.
  EXPECT_EQ(list.StoreUserValue(u"a", 1, u'.'), -1);
  EXPECT_EQ(list.StoreUserValue(u"b", 2, u'.'), -1);
  EXPECT_EQ(list.StoreUserValue(u"c", 3, u'.'), -1);
  EXPECT_EQ(Texts(list), (std::vector<std::u16string>{u"c=3", u"b=2", u"a=1"}));

  EXPECT_EQ(list.StoreUserValue(u"A", 2, u'.'), 2);
  EXPECT_EQ(Texts(list), (std::vector<std::u16string>{u"A=2", u"c=3", u"b=2"}));

  list.StoreUserValue(u"third", 1.0 / 3, u',');
  // The text is cut to fifteen significant digits and written with the separator passed to
  // StoreUserValue, here a comma.
  EXPECT_EQ(list.entries().front().text, u"third=0,333333333333333");
  EXPECT_EQ(list.entries().front().value, 1.0 / 3);  // the full double, not the text
}

TEST(UserValueListTest, SelectionFollowsItsEntryAndDeletesIt) {
  UserValueList list;
  // With an empty list nothing is selected, so a deletion must report false and change nothing.
  EXPECT_FALSE(list.CanDeleteSelected());
  EXPECT_FALSE(list.CanDeleteAll());
  EXPECT_FALSE(list.DeleteSelected());
  list.StoreUserValue(u"r", 2.5, u'.');
  list.StoreUserValue(u"s", 1, u'.');
  list.Select(1);
  EXPECT_EQ(list.SelectedName(), u"r");
  list.StoreUserValue(u"t", 1, u'.');  // inserted above: the selection moves down with "r"
  EXPECT_EQ(list.selected_index(), 2);
  EXPECT_EQ(list.SelectedName(), u"r");
  list.StoreUserValue(u"S", 9, u'.');  // a replacement clears the selection
  EXPECT_EQ(list.selected_index(), -1);
  EXPECT_EQ(list.SelectedName(), u"");

  // The order is now S, t, r, so index 2 is "r" again.
  list.Select(2);
  EXPECT_TRUE(list.DeleteSelected());
  EXPECT_EQ(Texts(list), (std::vector<std::u16string>{u"S=9", u"t=1"}));
  EXPECT_EQ(list.selected_index(), -1);
  // Two entries are left, so 7 is past the end. Select takes it without failing, but it must not
  // count as something to delete.
  list.Select(7);
  EXPECT_FALSE(list.CanDeleteSelected());
  list.Select(0);
  list.DeleteAll();
  EXPECT_TRUE(list.empty());
  EXPECT_FALSE(list.CanDeleteAll());
  EXPECT_EQ(list.selected_index(), -1);
}

// LoadFrom and SaveTo share one settings.ini in a folder made anew for each test. LoadFrom
// replaces the whole file, while SaveTo changes what is there, so the order of the calls decides
// what a save finds.
class UserValueStorageTest : public ::testing::Test {
 protected:
  // Writes `text` as the settings file and loads the list from it.
  UserValueList LoadFrom(const std::string& text, char16_t decimal = u'.') {
    folder_.Write("settings.ini", text);
    MemIniFile ini(folder_.File("settings.ini"));
    UserValueList list;
    list.LoadUserValues(ini, decimal);
    return list;
  }
  // Saves the list into the settings file (keeping what it holds) and returns the file.
  std::string SaveTo(const UserValueList& list) {
    // Opened again from disk, so the list is saved over the file's present content: old keys,
    // other sections and a byte order mark are all there to be kept or cleared.
    MemIniFile ini(folder_.File("settings.ini"));
    list.SaveUserValues(ini);
    // The raw bytes are returned after the write, so tests can compare the exact layout, CRLF line
    // ends included.
    EXPECT_TRUE(ini.UpdateFile());
    return folder_.Read("settings.ini");
  }

  TempFolder folder_;
};

TEST_F(UserValueStorageTest, SavesTopFirstAndLoadsInSavedOrder) {
  UserValueList list;
  list.StoreUserValue(u"a", 1, u'.');
  list.StoreUserValue(u"b", 2, u'.');
  list.StoreUserValue(u"c", 3, u'.');
  // Key 0 is the top entry, the one stored last. Loading goes by ascending key and so gives the
  // same order without reversing anything.
  EXPECT_EQ(SaveTo(list), "[userValList]\r\nCount=3\r\n0=c,3\r\n1=b,2\r\n2=a,1\r\n");
  EXPECT_EQ(Texts(LoadFrom(folder_.Read("settings.ini"))), Texts(list));
}

TEST_F(UserValueStorageTest, RoundTripKeepsNamesOrderAndFifteenDigits) {
  UserValueList list;
  // The values cover a repeating fraction, both exponent forms, a number with more than fifteen
  // digits, and zero. The names hold what a comma list could break on: a space, non-ASCII letters,
  // a quote and a comma.
  const double values[] = {1.0 / 3, -2.5e100, 1e-7, 123456789012345.6, 0, 6.02214076e23};
  const char16_t* names[] = {u"third", u"big neg", u"\u65E5\u672C", u"q\"uote", u"z,comma", u"N"};
  for (int i = 0; i < 6; ++i) list.StoreUserValue(names[i], values[i], u'.');
  for (char16_t decimal : {u'.', u','}) {
    SCOPED_TRACE(static_cast<char>(decimal));
    UserValueList saved;
    for (int i = 0; i < 6; ++i) saved.StoreUserValue(names[i], values[i], decimal);
    SaveTo(saved);
    const UserValueList loaded = LoadFrom(folder_.Read("settings.ini"), decimal);
    ASSERT_EQ(Texts(loaded), Texts(saved));
    for (size_t i = 0; i < loaded.size(); ++i) {
      // Compared as text because the file keeps only fifteen digits: 123456789012345.6 is saved as
      // 123456789012346, so the two doubles differ although both format alike.
      EXPECT_EQ(FormatGeneral(loaded.entries()[i].value), FormatGeneral(saved.entries()[i].value));
    }
    EXPECT_TRUE(loaded.hidden_entries().empty());
  }
}

// The text is divided at the equals sign, then a part holding a comma or a space is quoted. In
// "r=-1,5E-7" the decimal comma would otherwise be taken for a field border and split the value
// into "-1" and "5E-7".
TEST(StoredUserValueTextTest, QuotesFieldsTheCommaListWouldSplit) {
  EXPECT_EQ(StoredUserValueText(u"r=2.5"), u"r,2.5");
  EXPECT_EQ(StoredUserValueText(u"r=-1,5E-7"), u"r,\"-1,5E-7\"");
  EXPECT_EQ(StoredUserValueText(u"my val=3"), u"\"my val\",3");
  EXPECT_EQ(StoredUserValueText(u"a,b=1E20"), u"\"a,b\",1E20");
}

TEST_F(UserValueStorageTest, ReadsValuesWrittenUnderEitherDecimalSeparator) {
  // Entry 2 has an unquoted decimal comma and so splits into three fields. The parts after the
  // name must be joined again to give -1.5e-7, whichever separator is in use now.
  const std::string file =
      "[userValList]\nCount=4\n0=dot,2.5\n1=quoted,\"1,25\"\n2=legacy,-1,5E-7\n3=exp,1e20\n";
  for (char16_t decimal : {u'.', u','}) {
    const UserValueList list = LoadFrom(file, decimal);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list.entries()[0].value, 2.5);
    EXPECT_EQ(list.entries()[1].value, 1.25);
    EXPECT_EQ(list.entries()[2].value, -1.5e-7);
    EXPECT_EQ(list.entries()[3].value, 1e20);
  }
  // The text is built anew with the current separator: the file has "2.5", the list shows "2,5".
  EXPECT_EQ(LoadFrom(file, u',').entries()[0].text, u"dot=2,5");
}

TEST_F(UserValueStorageTest, ValuesNearTheLargestDoubleSurviveARestart) {
  // At fifteen digits the largest double rounds up to 1.79769313486232E308, which is above the
  // double range. Reading it back must give the largest double again; treated as an overflow, the
  // entry would end up among the hidden ones.
  constexpr double kLargest = std::numeric_limits<double>::max();
  UserValueList list;
  list.StoreUserValue(u"top", kLargest, u'.');
  list.StoreUserValue(u"bottom", -kLargest, u'.');
  SaveTo(list);
  const UserValueList loaded = LoadFrom(folder_.Read("settings.ini"));
  EXPECT_EQ(Texts(loaded), (std::vector<std::u16string>{u"bottom=-1.79769313486232E308",
                                                        u"top=1.79769313486232E308"}));
  ASSERT_EQ(loaded.size(), 2u);
  EXPECT_EQ(loaded.entries()[0].value, -kLargest);
  EXPECT_EQ(loaded.entries()[1].value, kLargest);
  EXPECT_TRUE(loaded.hidden_entries().empty());
}

TEST_F(UserValueStorageTest, SkipsMissingKeysAndIgnoresKeysBeyondCount) {
  // Count=4 admits keys 0 to 3. Key 1 holds a lone comma and key 2 is missing, so both are passed
  // over without becoming hidden entries; key 4 lies beyond the count, and "02" is not taken for
  // key 2.
  const UserValueList list =
      LoadFrom("[userValList]\nCount=4\n0=a,1\n1=,\n3=c,3\n4=beyond,4\n02=padded,5\n");
  EXPECT_EQ(Texts(list), (std::vector<std::u16string>{u"a=1", u"c=3"}));
  EXPECT_TRUE(list.hidden_entries().empty());
  // A negative count is read as a missing one.
  EXPECT_EQ(Texts(LoadFrom("[userValList]\nCount=-3\n0=a,1\n")),
            std::vector<std::u16string>{u"a=1"});
  // A loader that tried every number below the count, or reserved room for that many entries,
  // would stall here; only the key that exists may matter.
  EXPECT_EQ(LoadFrom("[userValList]\nCount=2000000000\n5=f,5\n").size(), 1u);
  EXPECT_TRUE(LoadFrom("").empty());
}

TEST_F(UserValueStorageTest, MissingNegativeOrDamagedCountReadsEveryNumberedEntry) {
  // Each case is the section's body and the texts it must give. Entries come in the order of their
  // numbers, not of their lines, as the case with key 1 written before key 0 shows. "$2" is a
  // valid count of 2 and so cuts off key 2.
  const struct {
    const char* section;
    std::vector<std::u16string> expected;
  } cases[] = {
      {"Count=2x\n0=a,1\n1=b,2\n", {u"a=1", u"b=2"}},
      {"0=a,1\n1=b,2\n3=d,4\n", {u"a=1", u"b=2", u"d=4"}},  // no "Count": a gap hides nothing
      {"Count=-1\n0=a,1\n1=b,2\n", {u"a=1", u"b=2"}},
      {"Count=-2147483648\n1=b,2\n0=a,1\n", {u"a=1", u"b=2"}},
      {"Count=\n0=a,1\n", {u"a=1"}},
      {"Count=junk\n0=a,1\n1=,\n2=c,3\n", {u"a=1", u"c=3"}},  // "," is a key, and skipped
      {"Count=x\n1=b,2\n", {u"b=2"}},
      {"Count=99999999999\n0=a,1\n", {u"a=1"}},  // beyond the int range: not a number
      // A count that is a number keeps its rule.
      {"Count=1\n0=a,1\n1=b,2\n", {u"a=1"}},
      {"Count=0\n0=a,1\n", {}},
      {"Count=$2\n0=a,1\n1=b,2\n2=c,3\n", {u"a=1", u"b=2"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Texts(LoadFrom(std::string("[userValList]\n") + c.section)), c.expected) << c.section;
  }
}

// Names are compared without regard to case or to full-width and ASCII forms. From the top, the
// first readable entry of a name is shown; the others go to hidden_entries in their stored form,
// with a comma instead of the equals sign.
TEST_F(UserValueStorageTest, NamesThatFoldToOneShowTheTopEntryAndKeepTheOthers) {
  const struct {
    const char* section;
    std::vector<std::u16string> shown;
    std::vector<std::u16string> hidden;
  } cases[] = {
      {"Count=3\n0=X,2\n1=y,3\n2=x,1\n", {u"X=2", u"y=3"}, {u"x,1"}},
      // Full-width and ASCII, either case.
      {"Count=3\n0=\xEF\xBD\x81,1\n1=a,2\n2=\xEF\xBC\xA1,3\n", {u"a=1"}, {u"a,2", u"\uFF21,3"}},
      // An unreadable entry of the name does not hide the readable one below it.
      {"Count=2\n0=a,zz\n1=A,5\n", {u"A=5"}, {u"a,zz"}},
  };
  for (const auto& c : cases) {
    // The leading bytes are the UTF-8 byte order mark, and the full-width names are UTF-8 bytes
    // too. The save at the end of this test must keep the mark.
    const UserValueList list = LoadFrom(std::string("\xEF\xBB\xBF[userValList]\n") + c.section);
    EXPECT_EQ(Texts(list), c.shown) << c.section;
    EXPECT_EQ(list.hidden_entries(), c.hidden) << c.section;
  }
  // Deleting the shown entry leaves the others in the file, untouched.
  UserValueList list =
      LoadFrom("\xEF\xBB\xBF[userValList]\nCount=3\n0=\xEF\xBD\x81,1\n1=a,2\n2=\xEF\xBC\xA1,3\n");
  list.Select(0);
  ASSERT_TRUE(list.DeleteSelected());
  // The hidden entries move up to keys 0 and 1 and Count drops to 2. The full-width name is
  // written back as it was, not in its folded form.
  EXPECT_EQ(SaveTo(list), "\xEF\xBB\xBF[userValList]\r\nCount=2\r\n0=a,2\r\n1=\xEF\xBC\xA1,3\r\n");
}

TEST_F(UserValueStorageTest, UnreadableEntriesStayInTheFile) {
  // Three entries cannot be read as name and number: "lonely" has no comma, "abc" is no number,
  // and "1.5.5" has two points.
  UserValueList list =
      LoadFrom("[userValList]\nCount=4\n0=lonely\n1=good,1\n2=bad,abc\n3=x,1.5.5\n[Other]\nk=v\n");
  EXPECT_EQ(Texts(list), (std::vector<std::u16string>{u"good=1"}));
  EXPECT_EQ(list.hidden_entries(),
            (std::vector<std::u16string>{u"lonely", u"bad,abc", u"x,1.5.5"}));
  list.StoreUserValue(u"z", 7, u'.');
  // Shown entries take the first keys and hidden ones follow in file order, so "lonely" moves from
  // key 0 to key 2. The section after the list is left alone.
  EXPECT_EQ(SaveTo(list),
            "[userValList]\r\nCount=5\r\n0=z,7\r\n1=good,1\r\n2=lonely\r\n3=bad,abc\r\n"
            "4=x,1.5.5\r\n[Other]\r\nk=v\r\n");
  // And again after the next start.
  EXPECT_EQ(LoadFrom(folder_.Read("settings.ini")).hidden_entries().size(), 3u);
}

TEST_F(UserValueStorageTest, DeleteAllRemovesExactlyTheShownEntriesAndSavesRenumbered) {
  // Key 5 lies beyond Count=3, so "old" is neither shown nor hidden, and the save below drops its
  // line.
  UserValueList list = LoadFrom("[userValList]\nCount=3\n0=lonely\n1=good,1\n2=bad,abc\n5=old,9\n");
  ASSERT_EQ(list.hidden_entries().size(), 2u);
  list.DeleteAll();
  EXPECT_EQ(list.hidden_entries().size(), 2u);
  list.StoreUserValue(u"z", 7, u'.');
  // Renumbered, and no line of a deleted or earlier entry stays behind.
  EXPECT_EQ(SaveTo(list), "[userValList]\r\nCount=3\r\n0=z,7\r\n1=lonely\r\n2=bad,abc\r\n");
  const UserValueList reloaded = LoadFrom(folder_.Read("settings.ini"));
  EXPECT_EQ(Texts(reloaded), std::vector<std::u16string>{u"z=7"});
  EXPECT_EQ(reloaded.hidden_entries().size(), 2u);
}

TEST_F(UserValueStorageTest, ShorterListLeavesNoOldKeys) {
  // Called only to put the file in place; the list under test is loaded from it separately.
  LoadFrom("[userValList]\nCount=2\n0=a,1\n1=b,2\n");
  UserValueList list;
  list.LoadUserValues(MemIniFile(folder_.File("settings.ini")), u'.');
  list.DeleteAll();
  // The old keys 0 and 1 must go, not just the count: without a readable "Count" every numbered
  // entry is loaded, so leftovers would reappear.
  EXPECT_EQ(SaveTo(list), "[userValList]\r\nCount=0\r\n");
  // Even when "Count" is lost later, nothing deleted comes back.
  EXPECT_TRUE(LoadFrom("[userValList]\n").empty());
}

TEST(UserValueListTest, UndoBringsBackTheLastDeletionInPlace) {
  UserValueList list;
  for (const char16_t* name : {u"a", u"b", u"c"}) list.StoreUserValue(name, 1, u'.');
  // Storing is not a deletion, so there is nothing to undo yet.
  EXPECT_FALSE(list.UndoDeletion());
  list.Select(1);
  ASSERT_TRUE(list.DeleteSelected());
  // Stands for a save between the deletion and the undo: the file no longer has "b". The undo must
  // therefore record "b" as a change again, or the next save would leave it out.
  list.ForgetChanges();
  ASSERT_TRUE(list.UndoDeletion());
  EXPECT_EQ(Texts(list), (std::vector<std::u16string>{u"c=1", u"b=1", u"a=1"}));
  EXPECT_EQ(list.changes().names, std::vector<std::u16string>{u"b"});  // saved again
  EXPECT_FALSE(list.CanUndoDeletion());
  // Removes c, b and a together, and one undo restores them all. "B" has been stored since and
  // matches "b" without regard to case, so b=1 is not brought back, and B=5 stands between c and
  // a.
  list.DeleteAll();
  list.StoreUserValue(u"B", 5, u'.');  // stored again since: the newer value stays
  ASSERT_TRUE(list.UndoDeletion());
  EXPECT_EQ(Texts(list), (std::vector<std::u16string>{u"c=1", u"B=5", u"a=1"}));
}

}  // namespace
}  // namespace nomiku

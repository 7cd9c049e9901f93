#include "common/settings/mem_ini_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "common/settings/ini_damage.h"
#include "common/text/wide_text.h"
#include "tests/core/temp_folder.h"

namespace nomiku {
namespace {

class MemIniFileTest : public ::testing::Test {
 protected:
  MemIniFile Load(const std::string& bytes) {
    folder_.Write("test.ini", bytes);
    return MemIniFile(folder_.File("test.ini"));
  }
  std::string Saved(MemIniFile& ini) {
    EXPECT_TRUE(ini.UpdateFile());
    return folder_.Read("test.ini");
  }

  TempFolder folder_;
};

TEST_F(MemIniFileTest, ReadsStringsIgnoringCaseOfNames) {
  // With a mark the file is UTF-8 on every system, so the accented names read the same.
  MemIniFile ini =
      Load("\xEF\xBB\xBF; comment\n[Theme]\nThemeID = 2 \n[\u00C9t\u00E9]\nCl\u00E9=v=w\n");
  EXPECT_EQ(ini.ReadString(u"theme", u"THEMEID", u"x"), u"2");
  EXPECT_EQ(ini.ReadString(u"\u00C9T\u00C9", u"CL\u00C9", u""), u"v=w");
  EXPECT_EQ(ini.ReadString(u"Theme", u"missing", u"def"), u"def");
  EXPECT_EQ(ini.ReadString(u"nosection", u"ThemeID", u"def"), u"def");
  EXPECT_TRUE(ini.SectionExists(u"THEME"));
  EXPECT_FALSE(ini.SectionExists(u"comment"));
  EXPECT_TRUE(ini.ValueExists(u"theme", u"themeid"));
  EXPECT_EQ(ini.FileName(), folder_.File("test.ini"));
}

TEST_F(MemIniFileTest, ReadsIntegersAndBooleans) {
  MemIniFile ini = Load(
      "[N]\ndec=42\nneg=-7\nhex=0x1F\nHEX=0XFF\ndollar=$ff\nallbits=$FFFFFFFF\nbig=2147483648\n"
      "min=-2147483648\nwords=abc\nempty=\ntail=12a\nzero=0\ntwo=2\nplus=+3\n");
  const struct {
    const char16_t* key;
    int expected;
  } cases[] = {{u"dec", 42},     {u"neg", -7},   {u"hex", 31},          {u"dollar", 255},
               {u"allbits", -1}, {u"big", -99},  {u"min", -2147483648}, {u"words", -99},
               {u"empty", -99},  {u"tail", -99}, {u"missing", -99},     {u"plus", 3}};
  for (const auto& c : cases) {
    EXPECT_EQ(ini.ReadInteger(u"n", c.key, -99), c.expected) << ToUtf8(c.key);
  }
  EXPECT_FALSE(ini.ReadBool(u"N", u"zero", true));
  EXPECT_TRUE(ini.ReadBool(u"N", u"two", false));
  EXPECT_TRUE(ini.ReadBool(u"N", u"dollar", false));
  EXPECT_TRUE(ini.ReadBool(u"N", u"words", true));
  EXPECT_FALSE(ini.ReadBool(u"N", u"words", false));
  EXPECT_TRUE(ini.ReadBool(u"N", u"missing", true));
}

TEST_F(MemIniFileTest, WritesKeepEverythingElseInPlace) {
  MemIniFile ini = Load(
      "junk before sections\n[FormMain]\r\nLeft=10\r\n; a comment\r\nTop = 20\r\n\r\n"
      "[Other]\nkeep=me\nno equals here\n");
  ini.WriteInteger(u"formmain", u"left", -5);
  ini.WriteInteger(u"FormMain", u"Width", 300);
  ini.WriteBool(u"Option", u"StayOnTop", true);
  ini.WriteString(u"Option", u"Text", u" two\r\nlines ");
  EXPECT_EQ(Saved(ini),
            "junk before sections\r\n[FormMain]\r\nLeft=-5\r\n; a comment\r\nTop = 20\r\n"
            "Width=300\r\n\r\n[Other]\r\nkeep=me\r\nno equals here\r\n"
            "[Option]\r\nStayOnTop=1\r\nText=two  lines\r\n");
  MemIniFile again(folder_.File("test.ini"));
  EXPECT_EQ(again.ReadInteger(u"FormMain", u"Top", 0), 20);
  EXPECT_TRUE(again.ReadBool(u"Option", u"StayOnTop", false));
}

TEST_F(MemIniFileTest, DuplicateSectionsAndKeysAreKept) {
  MemIniFile ini = Load("[A]\nx=1\nx=2\n[B]\ny=1\n[a]\nz=3\nX=4\n");
  EXPECT_EQ(ini.ReadString(u"A", u"x", u""), u"1");
  EXPECT_EQ(ini.ReadString(u"A", u"z", u""), u"3");
  EXPECT_EQ(ini.ReadSection(u"a"), (std::vector<std::u16string>{u"x", u"z"}));
  using Pairs = std::vector<std::pair<std::u16string, std::u16string>>;
  EXPECT_EQ(ini.ReadSectionValues(u"A"), (Pairs{{u"x", u"1"}, {u"z", u"3"}}));
  ini.WriteString(u"A", u"z", u"30");
  EXPECT_EQ(Saved(ini), "[A]\r\nx=1\r\nx=2\r\n[B]\r\ny=1\r\n[a]\r\nz=30\r\nX=4\r\n");
  ini.DeleteKey(u"a", u"X");
  EXPECT_EQ(Saved(ini), "[A]\r\n[B]\r\ny=1\r\n[a]\r\nz=30\r\n");
  ini.EraseSection(u"A");
  EXPECT_FALSE(ini.SectionExists(u"a"));
  EXPECT_EQ(Saved(ini), "[B]\r\ny=1\r\n");
}

TEST_F(MemIniFileTest, HonoursEachByteOrderMark) {
  const std::u16string value = u"\u65E5\u672C\u00E9\U0001F600";
  const std::string utf8 = ToUtf8(u"[S]\r\nk=" + value + u"\r\n");
  auto utf16 = [&](bool big_endian) {
    std::string out = big_endian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t c : FromUtf8(utf8)) {
      const char high = static_cast<char>(c >> 8), low = static_cast<char>(c & 0xFF);
      out += big_endian ? std::string{high, low} : std::string{low, high};
    }
    return out;
  };
  for (const std::string& file : {"\xEF\xBB\xBF" + utf8, utf16(false), utf16(true)}) {
    MemIniFile ini = Load(file);
    EXPECT_EQ(ini.ReadString(u"s", u"K", u""), value);
    // Saving an unchanged store gives back the same file, mark and encoding included.
    EXPECT_EQ(Saved(ini), file);
    ini.WriteString(u"S", u"k2", u"\u00FC");
    MemIniFile again(folder_.File("test.ini"));
    EXPECT_EQ(Saved(ini).substr(0, 2), file.substr(0, 2));
    MemIniFile reloaded(folder_.File("test.ini"));
    EXPECT_EQ(reloaded.ReadString(u"S", u"k", u""), value);
    EXPECT_EQ(reloaded.ReadString(u"S", u"k2", u""), u"\u00FC");
  }
}

TEST_F(MemIniFileTest, TextOutsideTheAnsiCodePageSurvivesSaveAndReload) {
  MemIniFile ini = Load("[userValList]\r\nCount=0\r\n");
  const std::u16string name = u"\u05D0\u65E5\u0416\U0001D70B";
  ini.WriteString(u"userValList", u"0", name + u",1");
  EXPECT_TRUE(ini.UpdateFile());
#ifdef _WIN32
  // No single-byte code page holds these, so the file now carries a UTF-8 mark.
  EXPECT_EQ(folder_.Read("test.ini").substr(0, 3), "\xEF\xBB\xBF");
#endif
  MemIniFile reloaded(folder_.File("test.ini"));
  EXPECT_EQ(reloaded.ReadString(u"userValList", u"0", u""), name + u",1");
  EXPECT_EQ(reloaded.ReadInteger(u"userValList", u"Count", -1), 0);
}

TEST_F(MemIniFileTest, MissingOrUnreadableFilesGiveAnEmptyStore) {
  MemIniFile missing(folder_.File("none.ini"));
  EXPECT_FALSE(missing.SectionExists(u"A"));
  missing.WriteInteger(u"A", u"b", 1);
  EXPECT_TRUE(missing.UpdateFile());
  EXPECT_EQ(folder_.Read("none.ini"), "[A]\r\nb=1\r\n");

  // A folder where the file should be: nothing is read and nothing is overwritten.
  std::filesystem::create_directory(folder_.path() / "dir.ini");
  MemIniFile folder(folder_.File("dir.ini"));
  EXPECT_TRUE(folder.ReadFailed());
  EXPECT_FALSE(missing.ReadFailed());
  folder.WriteInteger(u"A", u"b", 1);
  EXPECT_FALSE(folder.UpdateFile());
  EXPECT_TRUE(std::filesystem::is_directory(folder_.path() / "dir.ini"));

  // A store without a file keeps what is written in memory and writes nothing anywhere.
  MemIniFile no_file(u"");
  EXPECT_FALSE(no_file.ReadFailed());
  no_file.WriteInteger(u"A", u"b", 1);
  EXPECT_EQ(no_file.ReadInteger(u"A", u"b", 0), 1);
  EXPECT_FALSE(no_file.UpdateFile());

  MemIniFile nowhere(folder_.File("no/such/folder.ini"));
  nowhere.WriteInteger(u"A", u"b", 1);
  EXPECT_FALSE(nowhere.UpdateFile());
  // No temporary file is left behind by the writes.
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
    static_cast<void>(entry);
    ++files;
  }
  EXPECT_EQ(files, 2u);
}

TEST_F(MemIniFileTest, BinaryFileKeepsItsBytesAcrossASave) {
  std::mt19937 random(3);
  std::string bytes = "[userValList]\nCount=1\n0=a,1\n";
  for (int i = 0; i < 4000; ++i) bytes.push_back(static_cast<char>(random() % 256));
  bytes += "\n[Tail]\nk=v\n";
  MemIniFile ini = Load(bytes);
  EXPECT_EQ(ini.ReadInteger(u"userValList", u"Count", 0), 1);
  ini.WriteInteger(u"Tail", u"n", 5);
  ASSERT_TRUE(ini.UpdateFile());
  // The line breaks become CR LF; every other byte is still there, in order.
  std::string expected;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' || bytes[i] == '\n') {
      if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      expected += "\r\n";
    } else {
      expected += bytes[i];
    }
  }
  expected.insert(expected.size() - 2, "\r\nn=5");
  EXPECT_EQ(folder_.Read("test.ini"), expected);
  MemIniFile reloaded(folder_.File("test.ini"));
  EXPECT_EQ(reloaded.ReadString(u"Tail", u"k", u""), u"v");
  EXPECT_EQ(reloaded.ReadInteger(u"Tail", u"n", 0), 5);
}

TEST_F(MemIniFileTest, ArbitraryBytesLoadAndSaveStably) {
  std::mt19937 random(5);
  const char pieces[] = "[]=;\r\n \"a\xEF\xBB\xBF\xFF\xFE\x00\x80\xC3";
  for (int round = 0; round < 300; ++round) {
    std::string bytes(random() % 200, '\0');
    for (char& c : bytes) c = random() % 2 ? pieces[random() % (sizeof pieces - 1)] : random();
    MemIniFile ini = Load(bytes);
    ini.WriteString(u"S", u"k", u"v");
    const std::string first = Saved(ini);
    MemIniFile reloaded(folder_.File("test.ini"));
    EXPECT_EQ(reloaded.ReadString(u"S", u"k", u""), u"v");
    ASSERT_EQ(Saved(reloaded), first);
  }
}

class MemIniFileSaveTest : public MemIniFileTest {
 protected:
  size_t FileCount() const {
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
      static_cast<void>(entry);
      ++files;
    }
    return files;
  }
};

TEST_F(MemIniFileSaveTest, KeepsThePreviousContentAsBackupAndStartsFromItWhenTheFileIsMissing) {
  MemIniFile ini = Load("[A]\r\nv=1\r\n");
  ini.WriteInteger(u"A", u"v", 2);
  ASSERT_TRUE(ini.UpdateFile());
  EXPECT_EQ(folder_.Read("test.ini.bak"), "[A]\r\nv=1\r\n");
  EXPECT_EQ(folder_.Read("test.ini"), "[A]\r\nv=2\r\n");
  EXPECT_EQ(FileCount(), 2u);  // no temporary file is left

  std::filesystem::remove(folder_.path() / "test.ini");
  MemIniFile recovered(folder_.File("test.ini"));
  EXPECT_FALSE(recovered.ReadFailed());
  EXPECT_EQ(recovered.ReadInteger(u"A", u"v", 0), 1);
  // A file that is there wins over its backup, also when it is empty, unless the store checks
  // for damage (the settings file does; a file the program only reads does not).
  folder_.Write("test.ini", "");
  EXPECT_EQ(MemIniFile(folder_.File("test.ini")).ReadInteger(u"A", u"v", 0), 0);
  EXPECT_EQ(
      MemIniFile(folder_.File("test.ini"), MemIniFile::DamageCheck{}).ReadInteger(u"A", u"v", 0),
      1);
  EXPECT_EQ(FileCount(), 2u);  // an empty file leaves nothing to keep
}

TEST_F(MemIniFileSaveTest, ReadOnlyFileIsNotReplaced) {
  MemIniFile ini = Load("[A]\r\nv=1\r\n");
  std::filesystem::permissions(folder_.path() / "test.ini",
                               std::filesystem::perms::owner_read |
                                   std::filesystem::perms::group_read |
                                   std::filesystem::perms::others_read);
  ini.WriteInteger(u"A", u"v", 2);
  EXPECT_FALSE(ini.UpdateFile());
  EXPECT_EQ(ini.LastError().kind, platform_file::FileErrorKind::kReadOnly);
  EXPECT_EQ(folder_.Read("test.ini"), "[A]\r\nv=1\r\n");
  EXPECT_EQ(std::filesystem::status(folder_.path() / "test.ini").permissions() &
                std::filesystem::perms::owner_write,
            std::filesystem::perms::none);
  EXPECT_EQ(FileCount(), 1u);
  std::filesystem::permissions(folder_.path() / "test.ini", std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
  EXPECT_TRUE(ini.UpdateFile());
}

TEST_F(MemIniFileSaveTest, ReloadTakesWhatOthersWroteAndKeepsTheStoreWhenTheFileIsGone) {
  MemIniFile ini = Load("[A]\r\nv=1\r\n");
  folder_.Write("test.ini", "[A]\r\nv=1\r\nw=2\r\n");
  ASSERT_TRUE(ini.Reload());
  EXPECT_EQ(ini.ReadInteger(u"A", u"w", 0), 2);
  std::filesystem::remove(folder_.path() / "test.ini");
  ASSERT_TRUE(ini.Reload());
  EXPECT_EQ(ini.ReadInteger(u"A", u"w", 0), 2);
  std::filesystem::create_directory(folder_.path() / "test.ini");
  EXPECT_FALSE(ini.Reload());
  EXPECT_EQ(ini.ReadInteger(u"A", u"w", 0), 2);
  EXPECT_FALSE(ini.UpdateFile());
  std::filesystem::remove(folder_.path() / "test.ini");
  ASSERT_TRUE(ini.Reload());
  EXPECT_TRUE(ini.UpdateFile());
}

TEST_F(MemIniFileSaveTest, RemovesTemporaryFilesOfProcessesThatNoLongerRun) {
  MemIniFile ini = Load("[A]\r\nv=1\r\n");
  folder_.Write("test.ini.~2999999999.tmp", "left by a dead process");
  folder_.Write("test.ini.~12x.tmp", "not ours");
  folder_.Write("other.ini.~2999999999.tmp", "another file's");
  ASSERT_TRUE(ini.UpdateFile());
  EXPECT_FALSE(std::filesystem::exists(folder_.path() / "test.ini.~2999999999.tmp"));
  EXPECT_TRUE(std::filesystem::exists(folder_.path() / "test.ini.~12x.tmp"));
  EXPECT_TRUE(std::filesystem::exists(folder_.path() / "other.ini.~2999999999.tmp"));
}

#ifndef _WIN32
// Links are made here by the host system; the window's end-to-end test covers them under Wine.
TEST_F(MemIniFileSaveTest, LinkedFileIsWrittenThroughAndTheLinkStays) {
  std::filesystem::create_directory(folder_.path() / "real");
  folder_.Write("real/target.ini", "[A]\r\nv=1\r\n");
  std::filesystem::create_symlink("real/target.ini", folder_.path() / "test.ini");
  MemIniFile ini(folder_.File("test.ini"));
  EXPECT_EQ(ini.ReadInteger(u"A", u"v", 0), 1);
  ini.WriteInteger(u"A", u"v", 2);
  ASSERT_TRUE(ini.UpdateFile());
  EXPECT_TRUE(std::filesystem::is_symlink(folder_.path() / "test.ini"));
  EXPECT_EQ(folder_.Read("real/target.ini"), "[A]\r\nv=2\r\n");
}
#endif

TEST(IniDamageTest, TellsDamagedFilesFromWholeOnes) {
  using namespace std::string_literals;
  const struct {
    std::string bytes;
    bool damaged;
  } cases[] = {
      {"", true},
      {"\r\n  \r\n", true},
      {"\xEF\xBB\xBF", true},
      {"[A]\r\nv=1\r\n", false},
      {"[A]\r\nv=1", false},  // a cut line counts only in the list's section
      {"[A]\r\nv=\x01\x02\r\n", true},
      {"[A]\r\nv=1\0\0\0\r\n"s, true},
      {"[userValList]\r\nCount=1\r\n0=mass,123", true},
      {"[userValList]\r\nCount=1\r\n0=mass,12345.678\r\n", false},
      {"[userValList]\r\nCount=1\r\n0=m,1\r\n[Option]\r\nStayOnTop=1", false},
      {"[UserValList]\r\n0=m", true},  // section names ignore case
      {"\t[A]\r\nv=\xE6\x97\xA5\r\n", false},
      {"\xFF\xFE[\0A\0]\0\r\0\n\0"s, false},
      {"\xFF\xFE[\0A\0]"s, true},  // an odd byte count under a UTF-16 mark
      {"\xFF\xFE\x01\0"s, true},
  };
  for (const auto& c : cases) {
    IniEncoding encoding = IniEncoding::kAnsi;
    const IniDocument document = IniDocument::Parse(c.bytes, &encoding);
    EXPECT_EQ(IsDamagedIniFile(c.bytes, encoding, document, u"userValList"), c.damaged)
        << testing::PrintToString(c.bytes);
  }
}

class MemIniFileBackupTest : public MemIniFileSaveTest {
 protected:
  static constexpr char kGood[] = "[userValList]\r\nCount=1\r\n0=mass,12345.678\r\n";
  MemIniFile Open() {
    return MemIniFile(folder_.File("test.ini"), MemIniFile::DamageCheck{u"userValList"});
  }
};

TEST_F(MemIniFileBackupTest, DamagedFileBesideAWholeBackupStartsFromTheBackup) {
  const std::string damaged_files[] = {"", std::string("\0\x13garbage\x80\xFF", 12),
                                       "[userValList]\r\nCount=1\r\n0=mass,123"};
  for (const std::string& damaged : damaged_files) {
    SCOPED_TRACE(testing::PrintToString(damaged));
    std::filesystem::remove(folder_.path() / "test.ini.damaged");
    folder_.Write("test.ini.bak", kGood);
    folder_.Write("test.ini", damaged);
    MemIniFile ini = Open();
    EXPECT_EQ(ini.start_state(), MemIniFile::StartState::kRecoveredFromBackup);
    EXPECT_EQ(ini.ReadString(u"userValList", u"0", u""), u"mass,12345.678");
    // The damaged file is kept for the user (an empty one holds nothing to keep).
    EXPECT_EQ(std::filesystem::exists(folder_.path() / "test.ini.damaged"), !damaged.empty());
    if (!damaged.empty()) EXPECT_EQ(folder_.Read("test.ini.damaged"), damaged);
    // Saves, the first one too, never put the damaged file in the backup's place.
    ASSERT_TRUE(ini.UpdateFile());
    ini.WriteInteger(u"Option", u"StayOnTop", 1);
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(folder_.Read("test.ini.bak"), kGood);
    EXPECT_EQ(MemIniFile(folder_.File("test.ini")).ReadString(u"userValList", u"0", u""),
              u"mass,12345.678");
  }
  // A store that only reads the file writes nothing beside it.
  folder_.Write("test.ini", "\x01garbage");
  std::filesystem::remove(folder_.path() / "test.ini.damaged");
  EXPECT_EQ(MemIniFile(folder_.File("test.ini")).start_state(), MemIniFile::StartState::kRead);
  EXPECT_FALSE(std::filesystem::exists(folder_.path() / "test.ini.damaged"));
  // Without a whole backup, what could be read is kept and written back.
  folder_.Write("test.ini.bak", "");
  folder_.Write("test.ini", "[userValList]\r\nCount=1\r\n0=mass,123");
  MemIniFile ini = Open();
  EXPECT_EQ(ini.start_state(), MemIniFile::StartState::kDamagedWithoutBackup);
  EXPECT_EQ(ini.ReadString(u"userValList", u"0", u""), u"mass,123");
}

TEST_F(MemIniFileBackupTest, BackupHoldsTheFileAsItWasBeforeTheStoresFirstSave) {
  folder_.Write("test.ini", kGood);
  folder_.Write("test.ini.bak", "[old]\r\n");
  MemIniFile ini = Open();
  ini.EraseSection(u"userValList");  // a mistake of this session
  ASSERT_TRUE(ini.UpdateFile());
  EXPECT_EQ(folder_.Read("test.ini.bak"), kGood);
  ini.WriteInteger(u"A", u"v", 1);
  ASSERT_TRUE(ini.UpdateFile());
  ASSERT_TRUE(ini.ReloadEditAndSave([](MemIniFile& f) { f.WriteInteger(u"A", u"v", 2); }));
  EXPECT_EQ(folder_.Read("test.ini.bak"), kGood);
  EXPECT_EQ(folder_.Read("test.ini"), "[A]\r\nv=2\r\n");
  EXPECT_EQ(FileCount(), 3u);  // the file, its backup and the lock file: no temporary file
  // The next session's first save makes the next backup.
  MemIniFile next = Open();
  next.WriteInteger(u"A", u"v", 3);
  ASSERT_TRUE(next.UpdateFile());
  EXPECT_EQ(folder_.Read("test.ini.bak"), "[A]\r\nv=2\r\n");
}

TEST_F(MemIniFileBackupTest, AFailedBackupIsAFailedSaveAndLeavesTheFile) {
  folder_.Write("test.ini", kGood);
  MemIniFile ini = Open();
  // A folder where the backup should go: the old file cannot be renamed to it.
  std::filesystem::create_directory(folder_.path() / "test.ini.bak");
  folder_.Write("test.ini.bak/in-the-way", "x");
  ini.WriteInteger(u"A", u"v", 1);
  EXPECT_FALSE(ini.UpdateFile());
  EXPECT_EQ(ini.LastError().kind, platform_file::FileErrorKind::kBackupFailed);
  EXPECT_EQ(folder_.Read("test.ini"), kGood);
  std::filesystem::remove_all(folder_.path() / "test.ini.bak");
  ASSERT_TRUE(ini.UpdateFile());
  EXPECT_EQ(folder_.Read("test.ini.bak"), kGood);
}

TEST_F(MemIniFileBackupTest, SaveLockWaitsABoundedTimeThenTheSaveFails) {
  folder_.Write("test.ini", kGood);
  MemIniFile ini = Open();
  const struct {
    unsigned wait_ms;
    bool released_meanwhile;
    bool saved;
  } cases[] = {{0, false, false}, {300, false, false}, {2000, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wait_ms);
    platform_file::FileError error;
    auto held = platform_file::FileUpdateLock::Acquire(folder_.File("test.ini"), 0, &error);
    ASSERT_TRUE(held);
    std::thread release;
    if (c.released_meanwhile) {
      release = std::thread([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        held.reset();
      });
    }
    const auto start = std::chrono::steady_clock::now();
    const bool saved =
        ini.ReloadEditAndSave([](MemIniFile& f) { f.WriteInteger(u"A", u"v", 1); }, c.wait_ms);
    const auto waited = std::chrono::steady_clock::now() - start;
    if (release.joinable()) release.join();
    EXPECT_EQ(saved, c.saved);
    if (!c.saved) {
      EXPECT_EQ(ini.LastError().kind, platform_file::FileErrorKind::kLockTimeout);
      EXPECT_GE(waited, std::chrono::milliseconds(c.wait_ms));
      EXPECT_EQ(folder_.Read("test.ini"), kGood);
    }
    held.reset();
  }
  EXPECT_EQ(MemIniFile(folder_.File("test.ini")).ReadInteger(u"A", u"v", 0), 1);
}

TEST_F(MemIniFileBackupTest, ASaveCycleNeverBuildsOnContentAnotherCycleIsReplacing) {
  folder_.Write("test.ini", kGood);
  MemIniFile first = Open();
  MemIniFile second = Open();
  bool second_saved = true;
  // The second window's save comes while the first one is between its read and its write.
  ASSERT_TRUE(first.ReloadEditAndSave([&](MemIniFile& f) {
    f.WriteInteger(u"A", u"first", 1);
    second_saved =
        second.ReloadEditAndSave([](MemIniFile& s) { s.WriteInteger(u"A", u"second", 1); }, 100);
  }));
  EXPECT_FALSE(second_saved);
  EXPECT_EQ(second.LastError().kind, platform_file::FileErrorKind::kLockTimeout);
  // Tried again once the first is done, it builds on the first one's file.
  ASSERT_TRUE(second.ReloadEditAndSave([](MemIniFile& s) { s.WriteInteger(u"A", u"second", 1); }));
  MemIniFile saved = Open();
  EXPECT_EQ(saved.ReadInteger(u"A", u"first", 0), 1);
  EXPECT_EQ(saved.ReadInteger(u"A", u"second", 0), 1);
}

TEST_F(MemIniFileBackupTest, ConcurrentSaveCyclesLoseNothing) {
  folder_.Write("test.ini", "[N]\r\n");
  std::vector<std::thread> writers;
  for (int w = 0; w < 4; ++w) {
    writers.emplace_back([this, w] {
      MemIniFile ini = Open();
      for (int i = 0; i < 10; ++i) {
        const std::string key = std::to_string(w * 10 + i);
        ASSERT_TRUE(ini.ReloadEditAndSave([&](MemIniFile& f) {
          f.WriteInteger(u"N", std::u16string(key.begin(), key.end()), 1);
        }));
      }
    });
  }
  for (std::thread& writer : writers) writer.join();
  EXPECT_EQ(MemIniFile(folder_.File("test.ini")).ReadSection(u"N").size(), 40u);
}

}  // namespace
}  // namespace nomiku

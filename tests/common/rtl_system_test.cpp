// The runtime helpers against the running system (Windows build, run under Wine).
#include <gtest/gtest.h>

#include <windows.h>

#include <shellapi.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "common/rtl/commonfuncrtl.h"
#include "common/rtl/file_system_queries.h"
#include "common/rtl/unique_handle.h"
#include "common/text/wide_text.h"

namespace nomiku {
namespace {

// A fresh folder under the temporary folder, removed with everything in it at the end.
class ScratchFolder {
 public:
  // The process id and the counter keep folders of parallel runs and of one run apart. The path
  // ends with a backslash, and the tests append names to it directly.
  ScratchFolder() {
    path_ = GetTempFolder() + u"nomiku_rtl_" + FromUtf8(std::to_string(::GetCurrentProcessId())) +
            u"_" + FromUtf8(std::to_string(counter_++)) + u"\\";
    ForceDirectories(path_);
  }
  ~ScratchFolder() {
    // The shell expects a list of names closed by an extra NUL, and the folder's name without its
    // trailing backslash.
    std::u16string from = path_.substr(0, path_.size() - 1) + u'\0' + u'\0';
    SHFILEOPSTRUCTW operation = {};
    operation.wFunc = FO_DELETE;
    operation.pFrom = WidePtr(from);
    // Without this flag the shell could show a confirmation or error window and hold up the run.
    operation.fFlags = FOF_NO_UI;
    ::SHFileOperationW(&operation);
  }
  const std::u16string& Path() const { return path_; }
  // An existing file is replaced, so a test can call this again with new content. A folder named
  // in `name` must exist already, since CreateFileW does not make one. The content ends at its
  // first NUL.
  std::u16string File(const std::u16string& name, const char* content = "x") const {
    const std::u16string file = path_ + name;
    HANDLE handle = ::CreateFileW(WidePtr(file), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    ::WriteFile(handle, content, static_cast<DWORD>(std::strlen(content)), &written, nullptr);
    ::CloseHandle(handle);
    return file;
  }

 private:
  static inline int counter_ = 0;
  std::u16string path_;
};

// Sets a file's last-write time to the given local time.
void SetLocalWriteTime(const std::u16string& file, WORD year, WORD month, WORD day, WORD hour,
                       WORD minute, WORD second) {
  // The third field is the day of the week, which SystemTimeToFileTime ignores; the last one is
  // milliseconds.
  SYSTEMTIME time = {year, month, 0, day, hour, minute, second, 0};
  FILETIME local = {};
  FILETIME utc = {};
  ASSERT_TRUE(::SystemTimeToFileTime(&time, &local));
  // SetFileTime takes UTC, so the local time is converted first. A failed ASSERT leaves only this
  // helper, and the calling test goes on.
  ASSERT_TRUE(::LocalFileTimeToFileTime(&local, &utc));
  HANDLE handle = ::CreateFileW(WidePtr(file), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(::SetFileTime(handle, nullptr, nullptr, &utc));
  ::CloseHandle(handle);
}

TEST(TimedFileProbeTest, AnswersEachMode) {
  ScratchFolder scratch;
  const std::u16string file = scratch.File(u"a.txt");
  const std::u16string missing = scratch.Path() + u"missing.txt";
  const std::u16string folder = scratch.Path();
  // The answer is 1 for yes and 0 for no. Each mode says no to the other kind: a folder is not a
  // file, nor a file a folder.
  EXPECT_EQ(RunTimedFileProbe(file, 2000, ProbeFileExists), 1);
  EXPECT_EQ(RunTimedFileProbe(folder, 2000, ProbeFileExists), 0);
  EXPECT_EQ(RunTimedFileProbe(missing, 2000, ProbeFileExists), 0);
  EXPECT_EQ(RunTimedFileProbe(folder, 2000, ProbeDirectoryExists), 1);
  EXPECT_EQ(RunTimedFileProbe(file, 2000, ProbeDirectoryExists), 0);
  EXPECT_EQ(FileAgeWithTimeout(folder, 1000), -1);
  EXPECT_EQ(FileAgeWithTimeout(missing, 1000), -1);
  SetLocalWriteTime(file, 2001, 6, 15, 12, 30, 45);
  EXPECT_EQ(FileAgeWithTimeout(file, 1000), PackFileStamp(2001, 6, 15, 12, 30, 45));
}

TEST(TimedFileProbeTest, GivesUpAtTheTimeLimit) {
  ScratchFolder scratch;
  const std::u16string file = scratch.File(u"a.txt");
  // A limit of 0 is tested before the first poll.
  EXPECT_EQ(RunTimedFileProbe(file, 0, ProbeFileExists), kProbePending);
  // A worker that never answers (no such mode) is abandoned after the limit.
  const DWORD start = ::GetTickCount();
  EXPECT_EQ(RunTimedFileProbe(file, 300, 7), kProbePending);
  const DWORD elapsed = ::GetTickCount() - start;
  // GetTickCount advances in steps of several milliseconds, so a wait of 300 can measure slightly
  // less. The upper bound shows that the call returned without waiting for the worker.
  EXPECT_GE(elapsed, 290u);
  EXPECT_LT(elapsed, 3000u);
}

// The packed stamp counts seconds in twos, so 20 seconds make 10 units. The cases lie on both
// sides of the limit, at 10 and 20 units, and do not pin down the exact value. A missing
// destination counts as older, but a missing source is not newer even than an existing file.
TEST(TimedFileProbeTest, IsSourceNewerByFifteenPackedUnits) {
  ScratchFolder scratch;
  const std::u16string source = scratch.File(u"s.bin");
  const std::u16string dest = scratch.File(u"d.bin");
  SetLocalWriteTime(source, 2020, 5, 5, 12, 0, 50);
  SetLocalWriteTime(dest, 2020, 5, 5, 12, 0, 30);  // 20 s older: 10 packed units
  EXPECT_FALSE(IsSourceNewer(source, dest));
  SetLocalWriteTime(dest, 2020, 5, 5, 12, 0, 10);  // 40 s older: 20 packed units
  EXPECT_TRUE(IsSourceNewer(source, dest));
  EXPECT_TRUE(IsSourceNewer(source, scratch.Path() + u"none.bin"));
  EXPECT_FALSE(IsSourceNewer(scratch.Path() + u"none.bin", dest));
  EXPECT_TRUE(IsSourceNewer(source, scratch.Path()));  // a folder has no stamp
}

TEST(LibraryLoadingTest, LoadsByPlainName) {
  HMODULE module = LoadLibraryByName(u"kernel32.dll");
  EXPECT_NE(module, nullptr);
  // A successful load adds a reference to the module, which is given back here.
  if (module) ::FreeLibrary(module);
  EXPECT_EQ(LoadLibraryByName(u"nomiku_no_such_library.dll"), nullptr);
  EXPECT_EQ(LoadLibraryByName(u""), nullptr);
}

TEST(ProcessLaunchTest, WaitsOrReturnsAtOnce) {
  const std::u16string cmd = FindOnSearchPath(u"cmd.exe");
  ASSERT_FALSE(cmd.empty());
  // With waiting on, the result is the exit code of the command itself, here the 7 handed to cmd.
  EXPECT_EQ(RunCommand(QuoteIfNeeded(cmd, kTab, kDoubleQuote) + u" /c exit 7", true, SW_HIDE, u""),
            7);
  // The test environment's stand-in for "timeout" runs for two seconds.
  const std::u16string sleeper = ExtractFilePath(GetProgramPath()) + u"timeout.exe";
  ASSERT_TRUE(FileExists(sleeper));
  const DWORD start = ::GetTickCount();
  // Without waiting, the result is the code for a process that is still running. The launch must
  // return within 1.5 seconds although the program runs for two.
  EXPECT_EQ(RunCommand(QuoteIfNeeded(sleeper, kTab, kDoubleQuote) + u" /t 2", false, SW_HIDE, u""),
            kStillActiveExitCode);
  EXPECT_LT(::GetTickCount() - start, 1500u);
  EXPECT_EQ(RunCommand(QuoteIfNeeded(sleeper, kTab, kDoubleQuote) + u" /t 1", true, SW_HIDE, u""),
            0);
  // The start time is still that of the first launch, so this covers both calls; the second one
  // waits for about a second by itself.
  EXPECT_GE(::GetTickCount() - start, 1000u);
  // A program that cannot be started gives -1 rather than an exception.
  EXPECT_EQ(RunProcess(u"C:\\nomiku_no_such_dir\\nothing.exe", SW_HIDE, true, u""), -1);
}

TEST(ProcessLaunchTest, RunsInTheGivenFolder) {
  ScratchFolder scratch;
  const std::u16string cmd = QuoteIfNeeded(FindOnSearchPath(u"cmd.exe"), kTab, kDoubleQuote);
  // The redirection names a file without a folder, so it lands in the working folder of cmd.
  // Waiting matters here: the file has to be written before the next line looks for it.
  EXPECT_EQ(RunCommand(cmd + u" /c echo x> here.txt", true, SW_HIDE, scratch.Path()), 0);
  EXPECT_TRUE(FileExists(scratch.Path() + u"here.txt"));
}

TEST(ProcessLaunchTest, FindOnSearchPath) {
  const std::u16string found = FindOnSearchPath(u"cmd.exe");
  // Keeps size() - 8 from wrapping below zero in the next line; 8 is the length of "\cmd.exe".
  ASSERT_GT(found.size(), 8u);
  EXPECT_EQ(found.substr(found.size() - 8), u"\\cmd.exe");
  EXPECT_TRUE(FileExists(found));
  EXPECT_EQ(FindOnSearchPath(u"nomiku_no_such_program.exe"), u"");
  EXPECT_EQ(FindOnSearchPath(u""), u"");
}

// Sets "EnableLUA" for one test and puts the original back afterwards.
class UacRegistryTest : public ::testing::Test {
 protected:
  static constexpr wchar_t kKey[] =
      L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";
  void SetUp() override {
    // Opens the key or creates it if absent. Writing under HKEY_LOCAL_MACHINE normally needs
    // administrator rights, and without them the test fails here.
    ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_READ | KEY_WRITE,
                                nullptr, &key_, nullptr),
              ERROR_SUCCESS);
    // Holds the buffer's capacity going in and the value's length coming out, so it must be set
    // before the query. TearDown writes back just that many bytes with the saved type.
    size_ = sizeof(saved_);
    hadValue_ =
        ::RegQueryValueExW(key_, L"EnableLUA", nullptr, &type_, saved_, &size_) == ERROR_SUCCESS;
  }
  void TearDown() override {
    // A value that was not there before is deleted again, so the registry does not keep the one
    // set by the test.
    if (hadValue_) {
      ::RegSetValueExW(key_, L"EnableLUA", 0, type_, saved_, size_);
    } else {
      ::RegDeleteValueW(key_, L"EnableLUA");
    }
    ::RegCloseKey(key_);
  }
  void SetDword(DWORD value) {
    ::RegSetValueExW(key_, L"EnableLUA", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                     sizeof(value));
  }
  HKEY key_ = nullptr;
  bool hadValue_ = false;
  DWORD type_ = 0;
  BYTE saved_[64] = {};
  DWORD size_ = 0;
};

TEST_F(UacRegistryTest, ReadsEnableLua) {
  SetDword(0);
  EXPECT_FALSE(IsUacEnabled());
  SetDword(1);
  EXPECT_TRUE(IsUacEnabled());
  SetDword(0xFFFFFFFFu);  // -1 as a signed integer
  EXPECT_FALSE(IsUacEnabled());
}

// A value that is absent or of the wrong type must raise an error instead of counting as off. The
// text "1" is not converted to a number either. TearDown restores the value deleted here.
TEST_F(UacRegistryTest, MissingOrTextValueIsAnError) {
  ::RegDeleteValueW(key_, L"EnableLUA");
  EXPECT_THROW(IsUacEnabled(), RegistryError);
  ::RegSetValueExW(key_, L"EnableLUA", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"1"),
                   2 * sizeof(wchar_t));
  EXPECT_THROW(IsUacEnabled(), RegistryError);
}

// Sets an environment variable for one scope.
class ScopedEnvironment {
 public:
  // Only the pointer to the name is kept, so the name must outlive the object; the tests pass
  // literals.
  ScopedEnvironment(const wchar_t* name, const std::u16string& value) : name_(name) {
    wchar_t buffer[1024];
    const DWORD length = ::GetEnvironmentVariableW(name, buffer, 1024);
    // The call returns 0 when there is nothing to read, and the needed size, which is at least
    // 1024 here, when the buffer is too small. Only a length between these means that the buffer
    // holds the value.
    had_ = length > 0 && length < 1024;
    if (had_) saved_ = buffer;
    ::SetEnvironmentVariableW(name, WidePtr(value));
  }
  // A null value removes the variable, which is how one that was not set before is undone.
  ~ScopedEnvironment() { ::SetEnvironmentVariableW(name_, had_ ? saved_.c_str() : nullptr); }

 private:
  const wchar_t* name_;
  bool had_ = false;
  std::wstring saved_;
};

TEST(EnvironmentFoldersTest, FoldersFromTheEnvironment) {
  {
    ScopedEnvironment temp(L"TEMP", u"C:\\T1");
    // The backslash is added only when missing: this value gains one, and the next, which already
    // ends in one, stays as it is.
    EXPECT_EQ(GetTempFolder(), u"C:\\T1\\");
  }
  {
    ScopedEnvironment temp(L"TEMP", u"C:\\T2\\");
    EXPECT_EQ(GetTempFolder(), u"C:\\T2\\");
  }
  {
    ScopedEnvironment windir(L"WINDIR", u"");
    EXPECT_EQ(GetWindowsFolder(), u"\\");
  }
  EXPECT_EQ(GetNetworkDriveRemoteName(u'C'), u"");
  EXPECT_EQ(GetNetworkDriveRemoteName(u'Q'), u"");
}

TEST(EnvironmentFoldersTest, TemporaryFileName) {
  ScopedEnvironment temp(L"TEMP", u"C:\\T");
  const DWORD before = ::GetTickCount();
  const std::u16string name = MakeTempFileName(u"x", u".bat");
  const DWORD after = ::GetTickCount();
  // The prefix "C:\T\x" has 6 characters, followed by 10 hex digits and the 4 of ".bat", 20 in
  // total. Checking the length first keeps the fixed offsets 6 and 16 below in range.
  ASSERT_EQ(name.size(), std::u16string(u"C:\\T\\x").size() + 10 + 4) << ToUtf8(name);
  EXPECT_EQ(name.substr(0, 6), u"C:\\T\\x");
  EXPECT_EQ(name.substr(16), u".bat");
  const std::string digits = ToUtf8(name.substr(6, 10));
  EXPECT_EQ(digits.find_first_not_of("0123456789ABCDEF"), std::string::npos) << digits;
  // The first eight digits are the tick count in hexadecimal, so they must lie between the
  // readings taken before and after. The last two are only checked to be hex digits.
  const unsigned long tick = std::stoul(digits.substr(0, 8), nullptr, 16);
  EXPECT_GE(tick, before);
  EXPECT_LE(tick, after);
}

TEST(SettingsFilePathTest, ProgramPathAndProbe) {
  const std::u16string program = GetProgramPath();
  // The settings tests below expect this name too: it becomes the .ini file's name and the section
  // looked up in the shared file.
  EXPECT_EQ(ExtractFileName(program), u"rtl_system_test.exe");
  EXPECT_EQ(program.find(u"\\.\\"), std::u16string::npos);
  ScratchFolder scratch;
  scratch.File(u"~~temp~~.$$temp$$");  // an old probe file is replaced and removed
  EXPECT_TRUE(CanWriteInFolder(scratch.Path()));
  EXPECT_FALSE(FileExists(scratch.Path() + u"~~temp~~.$$temp$$"));
  EXPECT_FALSE(CanWriteInFolder(scratch.Path() + u"missing"));
  EXPECT_FALSE(CopyOrMoveFile(scratch.Path() + u"none", scratch.Path() + u"b", false));
}

TEST(SettingsFilePathTest, PerUserPathCreatesTheMakerFolder) {
  ScratchFolder appData;
  // Declared after the folder, so APPDATA is restored before the folder is deleted.
  ScopedEnvironment env(L"APPDATA", appData.Path());
  const std::u16string path = GetSettingsFilePath(false, u"Morivane\\", false);
  EXPECT_EQ(path, appData.Path() + u"Morivane\\rtl_system_test.ini");
  EXPECT_TRUE(DirectoryExists(appData.Path() + u"Morivane"));
  EXPECT_FALSE(FileExists(path));  // nothing beside the program to bring along
  EXPECT_EQ(GetCommonSettingsPath(u"Morivane\\"), appData.Path() + u"Morivane\\_CommonSetting.ini");
}

TEST(SettingsFilePathTest, PerFolderMovesTheParentCopyDown) {
  ScratchFolder appData;
  ScopedEnvironment env(L"APPDATA", appData.Path());
  ForceDirectories(appData.Path() + u"Morivane");
  appData.File(u"Morivane\\rtl_system_test.ini", "[a]\r\nb=1\r\n");
  const std::u16string path = GetSettingsFilePath(true, u"Morivane\\", false);
  // The subfolder is derived from the folder the program runs in, so copies in different folders
  // can have separate settings.
  const std::u16string key = FolderKey(ExtractFileDir(GetProgramPath()));
  EXPECT_EQ(path, appData.Path() + u"Morivane\\" + key + u"\\rtl_system_test.ini");
  EXPECT_TRUE(FileExists(path));
  // The file was moved and not copied, so nothing stays behind in the parent folder.
  EXPECT_FALSE(FileExists(appData.Path() + u"Morivane\\rtl_system_test.ini"));
}

TEST(SettingsFilePathTest, SharedFileKeepsSettingsBesideTheProgram) {
  ScratchFolder appData;
  ScopedEnvironment env(L"APPDATA", appData.Path());
  ForceDirectories(appData.Path() + u"Morivane");
  const std::u16string local = ChangeFileExt(GetProgramPath(), u".ini");
  // The switch is in another program's section, so it has no effect here. Each later call to File
  // replaces the whole shared file, so no section carries over.
  appData.File(u"Morivane\\_CommonSetting.ini", "[Other]\r\ninisamedir=1\r\n");
  EXPECT_NE(GetSettingsFilePath(false, u"Morivane\\", false), local);
  // Section and key match regardless of case, and "$1", a hexadecimal 1, counts as on.
  appData.File(u"Morivane\\_CommonSetting.ini", "[RTL_SYSTEM_TEST]\r\nINISAMEDIR=$1\r\n");
  EXPECT_EQ(GetSettingsFilePath(false, u"Morivane\\", false), local);
  appData.File(u"Morivane\\_CommonSetting.ini", "[rtl_system_test]\r\ninisamedir=0\r\n");
  EXPECT_NE(GetSettingsFilePath(false, u"Morivane\\", true), local);
}

TEST(ConsoleCodePageTest, ExactTextOnly) {
  if (::GetOEMCP() != 437) GTEST_SKIP() << "the expected bytes are those of code page 437";
  std::string bytes;
  EXPECT_TRUE(ToConsoleCodePageExactly(u"C:\\caf\u00e9\\a", &bytes));
  EXPECT_EQ(bytes, "C:\\caf\x82\\a");
  // None of these characters exists in code page 437. A conversion with best-fit mapping may turn
  // the a with a macron into a plain a, which would name a different path, so it has to count as a
  // failure.
  for (const char16_t* text : {u"C:\\\u65e5\u672c\\a", u"C:\\\u0101\\a", u"C:\\\u20ac\\a"}) {
    EXPECT_FALSE(ToConsoleCodePageExactly(text, &bytes)) << ToUtf8(text);
    // The string still held the earlier result, so a failure must clear it and not leave the old
    // bytes.
    EXPECT_EQ(bytes, "");
  }
}

TEST(LoadedLibraryTest, PathOfTheModuleActuallyLoaded) {
  const std::u16string kernel = LoadedLibraryPath(u"kernel32.dll");
  EXPECT_NE(kernel.find(u"\\"), std::u16string::npos) << ToUtf8(kernel);
  EXPECT_EQ(LoadedLibraryPath(u"nomiku_not_loaded.dll"), u"");
}

TEST(SettingsFilePathTest, UnreadableSharedFileIsAnErrorNotADefault) {
  ScratchFolder appData;
  ScopedEnvironment env(L"APPDATA", appData.Path());
  ForceDirectories(appData.Path() + u"Morivane");
  const std::u16string local = ChangeFileExt(GetProgramPath(), u".ini");
  // The file is valid and asks for settings beside the program. While it cannot be read, that wish
  // is unknown, so an exception is expected and not the per-user path.
  const std::u16string shared =
      appData.File(u"Morivane\\_CommonSetting.ini", "[rtl_system_test]\r\ninisamedir=1\r\n");
  {
    // Held open without sharing by another program.
    UniqueHandle lock(::CreateFileW(WidePtr(shared), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_NE(lock.get(), INVALID_HANDLE_VALUE);
    EXPECT_THROW(GetSettingsFilePath(false, u"Morivane\\", false), std::runtime_error);
    EXPECT_THROW(GetSettingsFilePath(false, u"Morivane\\", true), std::runtime_error);
  }
  // The lock was released at the end of the block. The same file now gives the local path, which
  // shows that the lock caused the exceptions and not the content.
  EXPECT_EQ(GetSettingsFilePath(false, u"Morivane\\", false), local);
  // A folder in the shared file's place cannot be read either.
  ASSERT_TRUE(::DeleteFileW(WidePtr(shared)));
  ForceDirectories(shared);
  EXPECT_THROW(GetSettingsFilePath(false, u"Morivane\\", false), std::runtime_error);
}

}  // namespace
}  // namespace nomiku

// End-to-end tests of the settings file under the faults a user meets: two windows, a killed
// program, a read-only file, a full disk, a linked file, a file lost in the middle of a save.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/window/control_ids.h"
#include "common/settings/mem_ini_file.h"
#include "common/vcl/timed_message_dialog.h"
#include "product_names.h"
#include "tests/e2e/nomiku_driver.h"

namespace nomiku::e2e {
namespace {

std::u16string U16(const std::wstring& text) { return std::u16string(text.begin(), text.end()); }

// The file's user values, top first, as stored ("name,value").
std::vector<std::u16string> StoredValues(const std::wstring& path) {
  MemIniFile ini(U16(path));
  std::vector<std::u16string> values;
  const int count = ini.ReadInteger(u"userValList", u"Count", 0);
  for (int i = 0; i < count; ++i) {
    const std::string key = std::to_string(i);
    values.push_back(ini.ReadString(u"userValList", std::u16string(key.begin(), key.end()), u""));
  }
  return values;
}

std::string ReadFileBytes(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "<missing>";
  std::string bytes;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
  CloseHandle(file);
  return bytes;
}

// The host system's path of a Windows path (Wine maps its drives onto the host's folders).
std::string HostPath(const std::wstring& path) {
  using Convert = char*(__cdecl*)(const wchar_t*);
  auto convert = reinterpret_cast<Convert>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (!convert) return {};
  char* host = convert(path.c_str());
  if (!host) return {};
  std::string result(host);
  HeapFree(GetProcessHeap(), 0, host);
  return result;
}

// Starts a program of the host system (the tests run as root). Wine gives no handle to wait
// on for such a program: the caller waits for its effect.
bool StartHost(const std::wstring& program, const std::string& arguments) {
  std::wstring command = program + L" " + std::wstring(arguments.begin(), arguments.end());
  std::wstring exe = L"Z:" + program;
  for (wchar_t& c : exe) {
    if (c == L'/') c = L'\\';
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &info)) {
    ADD_FAILURE() << "cannot start " << std::string(exe.begin(), exe.end()) << ": error "
                  << GetLastError();
    return false;
  }
  if (info.hThread) CloseHandle(info.hThread);
  if (info.hProcess) CloseHandle(info.hProcess);
  return true;
}

// The size of the file system that holds `folder`.
ULONGLONG DiskSize(const std::wstring& folder) {
  ULARGE_INTEGER total{};
  if (!GetDiskFreeSpaceExW((folder + L"\\").c_str(), nullptr, &total, nullptr)) return 0;
  return total.QuadPart;
}

// The program's command line is split as on Windows: double quotes hold a blank.
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// A small file system in memory mounted on a folder; unmounted when the test ends, however it
// ends.
class SmallDisk {
 public:
  static constexpr ULONGLONG kSize = 64 * 1024;
  explicit SmallDisk(const std::wstring& folder) : folder_(folder), host_(HostPath(folder)) {
    if (host_.empty() || DiskSize(folder_) == kSize) return;
    if (!StartHost(L"/bin/mount", "-t tmpfs -o size=64k tmpfs " + Quoted(host_))) return;
    mounted_ = WaitUntil([&] { return DiskSize(folder_) == kSize; });
  }
  ~SmallDisk() {
    if (!mounted_) return;
    StartHost(L"/bin/umount", "-l " + Quoted(host_));
    WaitUntil([&] { return DiskSize(folder_) != kSize; });
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  bool mounted() const { return mounted_; }

 private:
  std::wstring folder_;
  std::string host_;
  bool mounted_ = false;
};

// Writes to `path` until the disk refuses more.
void FillDisk(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  const std::string block(512, 'x');
  DWORD written = 0;
  while (WriteFile(file, block.data(), static_cast<DWORD>(block.size()), &written, nullptr) &&
         written == block.size()) {
  }
  CloseHandle(file);
}

class NomikuSettingsE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    exe_ = program_folder_.File(L"" NOMIKU_PROGRAM_FILE);
    ASSERT_TRUE(
        CopyFileW((ProgramFolder() + L"\\" NOMIKU_PROGRAM_FILE).c_str(), exe_.c_str(), FALSE));
    ASSERT_TRUE(CopyFileW((ProgramFolder() + L"\\" NOMIKU_LIBRARY_FILE).c_str(),
                          program_folder_.File(L"" NOMIKU_LIBRARY_FILE).c_str(), FALSE));
    CreateDirectoryW(SettingsFolder().c_str(), nullptr);
  }
  std::wstring SettingsFolder() const { return appdata_.File(L"" NOMIKU_MAKER_FOLDER); }
  std::wstring SettingsPath() const {
    return appdata_.File(L"" NOMIKU_MAKER_FOLDER "\\" NOMIKU_PROGRAM_BASE_NAME ".ini");
  }

  RunningNomiku Start() {
    RunningNomiku running = StartNomiku(exe_, appdata_.Path());
    EXPECT_TRUE(running.process->Started());
    EXPECT_NE(running.window.Handle(), nullptr);
    return running;
  }
  // Defines a value and waits until the list shows `entries` entries.
  static void Define(const MainWindow& w, const std::wstring& text, size_t entries) {
    w.Click(kIdButtonClear);
    w.Type(text);
    w.PressEnter();
    ASSERT_TRUE(WaitUntil([&] { return w.ListItems().size() == entries; }));
  }
  // The failure message's text; then presses the button with caption `answer`.
  static std::wstring AnswerFailure(NomikuProcess& process, const std::wstring& answer) {
    HWND dialog = process.WaitForWindowOfClass(kMessageDialogClassName);
    EXPECT_NE(dialog, nullptr) << "no message";
    if (!dialog) return {};
    std::wstring message;
    HWND pressed = nullptr;
    std::vector<std::wstring> buttons;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      const std::wstring text = WindowText(child);
      if (_wcsicmp(ClassName(child).c_str(), L"Static") == 0 && text.size() > message.size()) {
        message = text;
      }
      if (_wcsicmp(ClassName(child).c_str(), L"Button") == 0) {
        buttons.push_back(text);
        if (text == answer) pressed = child;
      }
    }
    EXPECT_EQ(buttons, (std::vector<std::wstring>{L"Cancel", L"&Retry"}));
    EXPECT_NE(pressed, nullptr);
    if (pressed) PostMessageW(pressed, BM_CLICK, 0, 0);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }));
    return message;
  }
  static bool NoFailureShown(NomikuProcess& process) {
    return process.WaitForWindowOfClass(kMessageDialogClassName, std::chrono::milliseconds(1500)) ==
           nullptr;
  }

  TempFolder program_folder_;
  TempFolder appdata_;
  std::wstring exe_;
};

TEST_F(NomikuSettingsE2eTest, TwoWindowsKeepEachOthersValuesClosedInEitherOrder) {
  for (bool a_first : {true, false}) {
    SCOPED_TRACE(a_first ? "A closes first" : "B closes first");
    WriteTextFile(SettingsPath(), "[userValList]\r\nCount=2\r\n0=old,1\r\n1=gone,2\r\n");
    auto [a_process, a] = Start();
    auto [b_process, b] = Start();
    ASSERT_NE(a.Handle(), nullptr);
    ASSERT_NE(b.Handle(), nullptr);
    Define(a, L"a=1", 3);
    // B's calculation first takes in what A saved.
    Define(b, L"b=2", 4);
    // B deletes an entry that A still shows.
    SendMessageW(b.Control(kIdListBox1), LB_SETCURSEL, 3, 0);
    HWND menu = OpenListMenu(*b_process, b);
    ASSERT_NE(menu, nullptr);
    ChooseMenuItem(menu, 1);
    ASSERT_TRUE(WaitUntil([&] { return b.ListItems().size() == 3u; }));
    // A line added by hand while both run.
    std::string text = ReadFileBytes(SettingsPath());
    WriteTextFile(SettingsPath(), text + "[Hand]\r\nadded=1\r\n");
    if (a_first) {
      EXPECT_EQ(CloseAndWaitForExit(*a_process, a), 0u);
      EXPECT_EQ(CloseAndWaitForExit(*b_process, b), 0u);
    } else {
      EXPECT_EQ(CloseAndWaitForExit(*b_process, b), 0u);
      EXPECT_EQ(CloseAndWaitForExit(*a_process, a), 0u);
    }
    EXPECT_EQ(StoredValues(SettingsPath()),
              (std::vector<std::u16string>{u"b,2", u"a,1", u"old,1"}));
    EXPECT_EQ(MemIniFile(U16(SettingsPath())).ReadString(u"Hand", u"added", u""), u"1");
  }
}

TEST_F(NomikuSettingsE2eTest, AValueSurvivesAKillRightAfterItWasDefined) {
  WriteTextFile(SettingsPath(), "[userValList]\r\nCount=1\r\n0=before,1\r\n");
  auto [process, w] = Start();
  ASSERT_NE(w.Handle(), nullptr);
  Define(w, L"k=5", 2);
  TerminateProcess(OpenProcess(PROCESS_TERMINATE, FALSE, process->Id()), 9);
  ASSERT_TRUE(process->WaitForExit().has_value());
  EXPECT_EQ(StoredValues(SettingsPath()), (std::vector<std::u16string>{u"k,5", u"before,1"}));
  // The previous content is kept beside it.
  EXPECT_EQ(StoredValues(SettingsPath() + L".bak"), std::vector<std::u16string>{u"before,1"});
}

TEST_F(NomikuSettingsE2eTest, ReadOnlyFileIsNotReplacedAndTheFailureIsAnsweredWithCancel) {
  const std::string original = "[userValList]\r\nCount=1\r\n0=ro,1\r\n";
  WriteTextFile(SettingsPath(), original);
  ASSERT_TRUE(SetFileAttributesW(SettingsPath().c_str(), FILE_ATTRIBUTE_READONLY));
  auto [process, w] = Start();
  ASSERT_NE(w.Handle(), nullptr);
  EXPECT_EQ(w.ListItems(), std::vector<std::wstring>{L"ro=1"});
  w.Type(L"n=2");
  w.PressEnter();
  // The change's save fails and says so once.
  const std::wstring message = AnswerFailure(*process, L"Cancel");
  EXPECT_NE(message.find(SettingsPath()), std::wstring::npos)
      << std::string(message.begin(), message.end());
  EXPECT_NE(message.find(L"The file is read-only."), std::wstring::npos);
  ASSERT_TRUE(WaitUntil([&] { return w.ListItems().size() == 2u; }));
  Define(w, L"m=3", 3);
  EXPECT_TRUE(NoFailureShown(*process));
  // The close tries again; Cancel closes without saving.
  PostMessageW(w.Handle(), WM_CLOSE, 0, 0);
  AnswerFailure(*process, L"Cancel");
  // Settings not saved: the exit code says so.
  EXPECT_EQ(process->WaitForExit(), std::optional<DWORD>(3));
  EXPECT_EQ(ReadFileBytes(SettingsPath()), original);
  EXPECT_TRUE(GetFileAttributesW(SettingsPath().c_str()) & FILE_ATTRIBUTE_READONLY);
  SetFileAttributesW(SettingsPath().c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(NomikuSettingsE2eTest, FullDiskIsReportedAndRetriedOnceThereIsRoom) {
  SmallDisk disk(SettingsFolder());
  ASSERT_TRUE(disk.mounted()) << "mounting a tmpfs needs root";
  const std::string original = "[userValList]\r\nCount=1\r\n0=kept,1\r\n";
  WriteTextFile(SettingsPath(), original);
  FillDisk(appdata_.File(L"" NOMIKU_MAKER_FOLDER "\\filler"));
  auto [process, w] = Start();
  ASSERT_NE(w.Handle(), nullptr);
  w.Type(L"f=3");
  w.PressEnter();
  const std::wstring message = AnswerFailure(*process, L"Cancel");
  EXPECT_NE(message.find(L"The disk is full."), std::wstring::npos)
      << std::string(message.begin(), message.end());
  EXPECT_EQ(ReadFileBytes(SettingsPath()), original);
  // With room again, the close saves; the failure asks first while the disk is still full.
  PostMessageW(w.Handle(), WM_CLOSE, 0, 0);
  AnswerFailure(*process, L"&Retry");
  // The retry failed too: the message is back.
  ASSERT_NE(process->WaitForWindowOfClass(kMessageDialogClassName), nullptr);
  ASSERT_TRUE(DeleteFileW(appdata_.File(L"" NOMIKU_MAKER_FOLDER "\\filler").c_str()));
  AnswerFailure(*process, L"&Retry");
  EXPECT_EQ(process->WaitForExit(), std::optional<DWORD>(0));
  EXPECT_EQ(StoredValues(SettingsPath()), (std::vector<std::u16string>{u"f,3", u"kept,1"}));
}

TEST_F(NomikuSettingsE2eTest, LinkedFileIsWrittenThroughAndTheLinkStays) {
  CreateDirectoryW(appdata_.File(L"real").c_str(), nullptr);
  const std::wstring target = appdata_.File(L"real\\shared.ini");
  WriteTextFile(target, "[userValList]\r\nCount=1\r\n0=linked,1\r\n");
  DeleteFileW(SettingsPath().c_str());
  ASSERT_TRUE(StartHost(L"/bin/ln",
                        "-s " + Quoted(HostPath(target)) + " " + Quoted(HostPath(SettingsPath()))));
  ASSERT_TRUE(WaitUntil([&] { return FileExists(SettingsPath()); }));
  auto [process, w] = Start();
  ASSERT_NE(w.Handle(), nullptr);
  EXPECT_EQ(w.ListItems(), std::vector<std::wstring>{L"linked=1"});
  Define(w, L"s=1", 2);
  EXPECT_EQ(CloseAndWaitForExit(*process, w), 0u);
  EXPECT_EQ(StoredValues(target), (std::vector<std::u16string>{u"s,1", u"linked,1"}));
  // Still a link: what is written to the file it points to shows through it.
  WriteTextFile(target, "[Probe]\r\nk=1\r\n");
  EXPECT_EQ(ReadFileBytes(SettingsPath()), "[Probe]\r\nk=1\r\n") << "the link became a plain file";
  // The folder's removal does not follow links: the link goes first.
  DeleteFileW(SettingsPath().c_str());
}

TEST_F(NomikuSettingsE2eTest, MissingFileStartsFromTheBackupAndStaleTemporaryFilesGo) {
  WriteTextFile(SettingsPath() + L".bak",
                "[userValList]\r\nCount=1\r\n0=bk,4\r\n[FormMain]\r\nLeft=130\r\nTop=95\r\n");
  const std::wstring stale = SettingsPath() + L".~2999999999.tmp";
  WriteTextFile(stale, "[userValList]\r\nCount=0\r\n");
  auto [process, w] = Start();
  ASSERT_NE(w.Handle(), nullptr);
  EXPECT_EQ(w.ListItems(), std::vector<std::wstring>{L"bk=4"});
  EXPECT_EQ(w.Bounds().left, 130);
  EXPECT_EQ(CloseAndWaitForExit(*process, w), 0u);
  EXPECT_EQ(StoredValues(SettingsPath()), std::vector<std::u16string>{u"bk,4"});
  EXPECT_FALSE(FileExists(stale));
}

TEST_F(NomikuSettingsE2eTest, FileLockedAtStartIsMergedIntoAtClose) {
  WriteTextFile(SettingsPath(),
                "[userValList]\r\nCount=1\r\n0=keep,1\r\n[Option]\r\nStayOnTop=1\r\n"
                "[FormMain]\r\nLeft=131\r\nTop=97\r\n");
  HANDLE lock = CreateFileW(SettingsPath().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  auto [process, w] = Start();
  ASSERT_NE(w.Handle(), nullptr);
  // The window says that it could not read the file, and starts with defaults.
  const MessageSeen notice = AnswerMessage(*process, L"OK");
  EXPECT_NE(notice.text.find(L"could not be read"), std::wstring::npos)
      << std::string(notice.text.begin(), notice.text.end());
  EXPECT_NE(notice.text.find(SettingsPath()), std::wstring::npos);
  EXPECT_TRUE(w.ListItems().empty());
  EXPECT_FALSE(w.TopMost());
  w.Type(L"n=2");
  w.PressEnter();
  const std::wstring message = AnswerFailure(*process, L"Cancel");
  EXPECT_NE(message.find(L"in use by another program"), std::wstring::npos)
      << std::string(message.begin(), message.end());
  CloseHandle(lock);
  EXPECT_EQ(CloseAndWaitForExit(*process, w), 0u);
  EXPECT_EQ(StoredValues(SettingsPath()), (std::vector<std::u16string>{u"n,2", u"keep,1"}));
  // The options and the placement it never read are the user's still.
  MemIniFile saved(U16(SettingsPath()));
  EXPECT_EQ(saved.ReadString(u"Option", u"StayOnTop", u""), u"1");
  EXPECT_EQ(saved.ReadInteger(u"FormMain", u"Left", 0), 131);
  EXPECT_EQ(saved.ReadInteger(u"FormMain", u"Top", 0), 97);
}

TEST_F(NomikuSettingsE2eTest, DamagedFileBesideAGoodBackupStartsFromTheBackup) {
  const std::string backup =
      "[userValList]\r\nCount=2\r\n0=mass,12345.678\r\n1=g,9.81\r\n[Option]\r\n"
      "StayOnTop=1\r\n";
  const std::string damaged_files[] = {"", std::string("\x01\x00\xFFgarbage\x00\x13", 12),
                                       "[userValList]\r\nCount=2\r\n0=mass,123"};
  for (const std::string& damaged : damaged_files) {
    SCOPED_TRACE(damaged.size());
    DeleteFileW((SettingsPath() + L".damaged").c_str());
    WriteTextFile(SettingsPath() + L".bak", backup);
    WriteTextFile(SettingsPath(), damaged);
    auto [process, w] = Start();
    ASSERT_NE(w.Handle(), nullptr);
    // One message names the damaged file and the backup the settings came from.
    const MessageSeen notice = AnswerMessage(*process, L"OK");
    ASSERT_TRUE(notice.shown);
    EXPECT_NE(notice.text.find(SettingsPath() + L"\n"), std::wstring::npos)
        << std::string(notice.text.begin(), notice.text.end());
    EXPECT_NE(notice.text.find(SettingsPath() + L".bak"), std::wstring::npos);
    EXPECT_EQ(w.ListItems(), (std::vector<std::wstring>{L"mass=12345.678", L"g=9.81"}));
    EXPECT_TRUE(WaitUntil([&] { return w.TopMost(); }));
    if (!damaged.empty()) {
      EXPECT_NE(notice.text.find(SettingsPath() + L".damaged"), std::wstring::npos);
      EXPECT_EQ(ReadFileBytes(SettingsPath() + L".damaged"), damaged);
    }
    // A close without any change, and a change: the good backup stays as it was.
    EXPECT_EQ(CloseAndWaitForExit(*process, w), 0u);
    EXPECT_EQ(ReadFileBytes(SettingsPath() + L".bak"), backup);
    auto [again_process, again] = Start();
    ASSERT_NE(again.Handle(), nullptr);
    Define(again, L"n=1", 3);
    EXPECT_EQ(CloseAndWaitForExit(*again_process, again), 0u);
    EXPECT_EQ(StoredValues(SettingsPath()),
              (std::vector<std::u16string>{u"n,1", u"mass,12345.678", u"g,9.81"}));
    EXPECT_EQ(StoredValues(SettingsPath() + L".bak"),
              (std::vector<std::u16string>{u"mass,12345.678", u"g,9.81"}));
  }
}

TEST_F(NomikuSettingsE2eTest, TwoWindowsPostingEnterAtOnceLoseNothing) {
  WriteTextFile(SettingsPath(), "[userValList]\r\nCount=0\r\n");
  auto [a_process, a] = Start();
  auto [b_process, b] = Start();
  ASSERT_NE(a.Handle(), nullptr);
  ASSERT_NE(b.Handle(), nullptr);
  std::vector<std::u16string> expected;
  for (int round = 0; round < 20; ++round) {
    const std::wstring a_name = L"a" + std::to_wstring(round);
    const std::wstring b_name = L"b" + std::to_wstring(round);
    for (const auto& [w, name] : {std::pair{&a, a_name}, std::pair{&b, b_name}}) {
      w->Click(kIdButtonClear);
      w->Type(name + L"=" + std::to_wstring(round));
    }
    a.PressEnter();
    b.PressEnter();
    for (const auto& [w, name] : {std::pair{&a, a_name}, std::pair{&b, b_name}}) {
      ASSERT_TRUE(WaitUntil([&, w = w, name = name] {
        const std::vector<std::wstring> items = w->ListItems();
        return !items.empty() && items.front() == name + L"=" + std::to_wstring(round);
      }));
    }
  }
  EXPECT_FALSE(a_process->WaitForWindowOfClass(kMessageDialogClassName, std::chrono::seconds(1)));
  // Every value is in the file while both windows still run.
  const std::vector<std::u16string> stored = StoredValues(SettingsPath());
  EXPECT_EQ(stored.size(), 40u);
  for (int round = 0; round < 20; ++round) {
    for (const char* prefix : {"a", "b"}) {
      const std::string text = prefix + std::to_string(round) + "," + std::to_string(round);
      EXPECT_NE(std::find(stored.begin(), stored.end(), std::u16string(text.begin(), text.end())),
                stored.end())
          << text;
    }
  }
  EXPECT_EQ(CloseAndWaitForExit(*a_process, a), 0u);
  EXPECT_EQ(CloseAndWaitForExit(*b_process, b), 0u);
  EXPECT_EQ(StoredValues(SettingsPath()).size(), 40u);
}

TEST_F(NomikuSettingsE2eTest, DeleteAllAsksRemovesOnlyWhatItShowedAndCanBeUndone) {
  WriteTextFile(SettingsPath(),
                "\xEF\xBB\xBF[userValList]\r\nCount=4\r\n0=a,1\r\n1=lonely\r\n"
                "2=\xEF\xBC\xA1,5\r\n3=b,2\r\n4=old,7\r\n");
  auto [process, w] = Start();
  ASSERT_NE(w.Handle(), nullptr);
  // "Ａ" folds to "a": shown once, the first entry.
  ASSERT_EQ(w.ListItems(), (std::vector<std::wstring>{L"a=1", L"b=2"}));
  // The question, with the count; "いいえ" is the default and keeps everything.
  HWND menu = OpenListMenu(*process, w);
  ASSERT_NE(menu, nullptr);
  ChooseMenuItem(menu, 2);
  MessageSeen question = AnswerMessage(*process, L"いいえ(&N)");
  ASSERT_TRUE(question.shown);
  EXPECT_NE(question.text.find(L"2 件"), std::wstring::npos);
  EXPECT_EQ(question.buttons, (std::vector<std::wstring>{L"はい(&Y)", L"いいえ(&N)"}));
  EXPECT_EQ(question.default_button, L"いいえ(&N)");
  EXPECT_EQ(w.ListItems().size(), 2u);
  menu = OpenListMenu(*process, w);
  ChooseMenuItem(menu, 2);
  EXPECT_TRUE(AnswerMessage(*process, L"はい(&Y)").shown);
  ASSERT_TRUE(WaitUntil([&] { return w.ListItems().empty(); }));
  // Exactly the shown entries are gone, the rest renumbered, no deleted line left.
  EXPECT_EQ(StoredValues(SettingsPath()), (std::vector<std::u16string>{u"lonely", u"\uFF21,5"}));
  const std::string bytes = ReadFileBytes(SettingsPath());
  EXPECT_EQ(bytes.find("a,1"), std::string::npos) << bytes;
  EXPECT_EQ(bytes.find("old,7"), std::string::npos) << bytes;
  // 元に戻す brings them back, and saves them again.
  menu = OpenListMenu(*process, w);
  ChooseMenuItem(menu, 3);
  ASSERT_TRUE(WaitUntil([&] { return w.ListItems().size() == 2u; }));
  EXPECT_EQ(w.ListItems(), (std::vector<std::wstring>{L"a=1", L"b=2"}));
  EXPECT_EQ(StoredValues(SettingsPath()),
            (std::vector<std::u16string>{u"a,1", u"b,2", u"lonely", u"\uFF21,5"}));
  // Delete of one entry, undone too.
  SendMessageW(w.Control(kIdListBox1), LB_SETCURSEL, 1, 0);
  menu = OpenListMenu(*process, w);
  ChooseMenuItem(menu, 1);
  ASSERT_TRUE(WaitUntil([&] { return w.ListItems().size() == 1u; }));
  menu = OpenListMenu(*process, w);
  ChooseMenuItem(menu, 3);
  ASSERT_TRUE(WaitUntil([&] { return w.ListItems().size() == 2u; }));
  EXPECT_EQ(w.ListItems(), (std::vector<std::wstring>{L"a=1", L"b=2"}));
  EXPECT_EQ(CloseAndWaitForExit(*process, w), 0u);
  // Stored again as a change of this window: on top.
  EXPECT_EQ(StoredValues(SettingsPath()),
            (std::vector<std::u16string>{u"b,2", u"a,1", u"lonely", u"\uFF21,5"}));
}

TEST_F(NomikuSettingsE2eTest, AStaleListIsReloadedBeforeTheNextCalculation) {
  WriteTextFile(SettingsPath(), "[userValList]\r\nCount=1\r\n0=x,1\r\n");
  auto [a_process, a] = Start();
  auto [b_process, b] = Start();
  ASSERT_NE(a.Handle(), nullptr);
  ASSERT_NE(b.Handle(), nullptr);
  Define(a, L"x=5", 1);
  Define(a, L"y=2", 2);
  // B has a change of its own pending nowhere but shows x=1 until it calculates.
  b.Click(kIdButtonClear);
  b.Type(L"x*10");
  b.PressEnter();
  ASSERT_TRUE(WaitUntil([&] { return b.ListItems().size() == 2u; }));
  EXPECT_EQ(b.ListItems(), (std::vector<std::wstring>{L"y=2", L"x=5"}));
  EXPECT_EQ(b.Text(kIdEditAns), L"50");
  EXPECT_EQ(CloseAndWaitForExit(*b_process, b), 0u);
  EXPECT_EQ(CloseAndWaitForExit(*a_process, a), 0u);
  EXPECT_EQ(StoredValues(SettingsPath()), (std::vector<std::u16string>{u"y,2", u"x,5"}));
}

TEST_F(NomikuSettingsE2eTest, ASaveWaitsForAnotherWindowsSaveAndFailsAfterTheBoundedWait) {
  WriteTextFile(SettingsPath(), "[userValList]\r\nCount=1\r\n0=keep,1\r\n");
  auto [process, w] = Start();
  ASSERT_NE(w.Handle(), nullptr);
  // Another window's save holds the lock beside the file for a moment (a slow flush): this
  // window's save waits for it and then builds on what that save wrote.
  const std::wstring lock_path = SettingsPath() + L".lock";
  HANDLE lock = CreateFileW(lock_path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  w.Click(kIdButtonClear);
  w.Type(L"s=1");
  w.PressEnter();
  Sleep(1500);
  WriteTextFile(SettingsPath(), "[userValList]\r\nCount=2\r\n0=other,2\r\n1=keep,1\r\n");
  CloseHandle(lock);
  ASSERT_TRUE(WaitUntil([&] { return StoredValues(SettingsPath()).size() == 3u; }));
  EXPECT_EQ(StoredValues(SettingsPath()),
            (std::vector<std::u16string>{u"s,1", u"other,2", u"keep,1"}));
  EXPECT_TRUE(NoFailureShown(*process));
  // Held past the bounded wait: the save fails and says why; the change stays pending.
  lock = CreateFileW(lock_path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  w.Click(kIdButtonClear);
  w.Type(L"t=2");
  w.PressEnter();
  const std::wstring message = AnswerFailure(*process, L"Cancel");
  EXPECT_NE(message.find(L"still saving"), std::wstring::npos)
      << std::string(message.begin(), message.end());
  EXPECT_EQ(StoredValues(SettingsPath()).size(), 3u);
  CloseHandle(lock);
  EXPECT_EQ(CloseAndWaitForExit(*process, w), 0u);
  EXPECT_EQ(StoredValues(SettingsPath()),
            (std::vector<std::u16string>{u"t,2", u"s,1", u"other,2", u"keep,1"}));
}

}  // namespace
}  // namespace nomiku::e2e

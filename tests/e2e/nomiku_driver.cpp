/*
 * Operates another process's windows from outside. It launches the program with a replaced
 * APPDATA, finds its windows by process id, visibility and class, and reads or changes them with
 * window messages and queries. A usual run goes from StartNomiku through MainWindow's controls to
 * CloseAndWaitForExit. Sent messages return after the program has handled them, whereas posted
 * ones return at once and can be overtaken by a later sent one, so a caller polls with WaitUntil
 * before relying on a posted step. MainWindow keeps just a handle and reads state afresh;
 * NomikuProcess owns the process handle.
 */
#include "tests/e2e/nomiku_driver.h"

#include <commctrl.h>
#include <shellapi.h>

#include <fstream>
#include <thread>

#include "app/window/control_ids.h"
#include "common/vcl/timed_message_dialog.h"
#include "tests/e2e/pixel_capture.h"

namespace nomiku::e2e {

// The condition is tested before the clock, so it runs at least once, even with a timeout of zero.
// A condition that blocks is not interrupted and can make the wait longer than the timeout.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// GetWindowText does not fetch a control's text from another process, but WM_GETTEXT does, as the
// system carries the buffer across. A program that does not respond costs five seconds and yields
// an empty string, because the buffer starts zeroed. At most 1023 characters fit beside the
// terminating NUL.
std::wstring WindowText(HWND window) {
  wchar_t buffer[1024] = {};
  SendMessageTimeoutW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(buffer), SMTO_BLOCK, 5000,
                      nullptr);
  return buffer;
}

// A null or destroyed window gives an empty name, so the polling conditions can compare the result
// without testing the handle first.
std::wstring ClassName(HWND window) {
  wchar_t buffer[256] = {};
  GetClassNameW(window, buffer, 256);
  return buffer;
}

Brightness ScreenBrightness(const RECT& area) {
  Brightness result;
  HDC screen = GetDC(nullptr);
  const std::vector<uint32_t> pixels = CapturePixels(screen, area);
  ReleaseDC(nullptr, screen);
  // Without pixels the result stays at mean 0 and max 0, the same as for an all-black area, and
  // the division further down is not reached.
  if (pixels.empty()) return result;
  double sum = 0;
  for (uint32_t pixel : pixels) {
    // The pixel is taken as 0xRRGGBB, with the top byte ignored. The weights add up to 1000, so
    // white gives 255 and pure red gives 299 * 255 / 1000 = 76.
    int luma =
        (299 * ((pixel >> 16) & 0xFF) + 587 * ((pixel >> 8) & 0xFF) + 114 * (pixel & 0xFF)) / 1000;
    sum += luma;
    if (luma > result.max) result.max = luma;
  }
  result.mean = sum / static_cast<double>(pixels.size());
  return result;
}

TempFolder::TempFolder() {
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  // Shared by the instances in this process, so two folders alive at the same time get different
  // numbers, such as -1 and -2 at the end.
  static int counter = 0;
  // Wine gives the test process the same number run after run: a folder an earlier run left
  // behind (one that SHFileOperation could not remove) is not taken over.
  do {
    // GetTempPathW returns a path that ends in a backslash, hence no separator here. The loop
    // tries the next number just when the name is taken; another error ends it too, with path_
    // naming a folder that was not created.
    path_ = std::wstring(temp) + L"nomiku-e2e-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(++counter);
  } while (!CreateDirectoryW(path_.c_str(), nullptr) && GetLastError() == ERROR_ALREADY_EXISTS);
}

TempFolder::~TempFolder() {
  // SHFileOperation wants a double-NUL-terminated list.
  std::wstring from = path_ + L'\0';
  SHFILEOPSTRUCTW op{};
  op.wFunc = FO_DELETE;
  // One NUL was appended by hand and c_str() supplies the second.
  op.pFrom = from.c_str();
  // No prompt and no error box may appear, since nobody is there to answer one during a test run.
  op.fFlags = FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
  SHFileOperationW(&op);
}

// A folder of that name gives false, as does a path whose attributes cannot be read.
bool FileExists(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Writes the bytes as they are, without a byte order mark or line-end conversion, so callers put
// \r\n in themselves. An existing file is replaced. The parent folder must exist: if the file
// cannot be created, the function returns without a sign.
void WriteTextFile(const std::wstring& path, const std::string& utf8) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
  CloseHandle(file);
}

std::wstring ProgramFolder() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder = path;
  // Cuts before the last backslash, so C:\out\test.exe gives C:\out and callers add their own
  // separator.
  return folder.substr(0, folder.find_last_of(L'\\'));
}

namespace {

// The current environment with APPDATA replaced, as a CreateProcess environment block.
std::wstring EnvironmentWithAppData(const std::wstring& appdata) {
  std::wstring block;
  wchar_t* strings = GetEnvironmentStringsW();
  // The block is a row of NUL-terminated strings closed by an empty one; the + 1 steps over the
  // NUL between two entries.
  for (const wchar_t* entry = strings; *entry; entry += wcslen(entry) + 1) {
    std::wstring text = entry;
    // Windows ignores case in variable names, and so does this comparison. The eight characters
    // include the equals sign and start at the entry's beginning, so LOCALAPPDATA is kept.
    if (_wcsnicmp(text.c_str(), L"APPDATA=", 8) == 0) continue;
    block += text;
    block += L'\0';
  }
  FreeEnvironmentStringsW(strings);
  block += L"APPDATA=" + appdata;
  block += L'\0';
  // The second NUL closes the whole block, after the one that ends the APPDATA entry.
  block += L'\0';
  return block;
}

}  // namespace

NomikuProcess::NomikuProcess(const std::wstring& exe_path, const std::wstring& appdata) {
  std::wstring environment = EnvironmentWithAppData(appdata);
  // The quotes keep a path with spaces together as one argument. The string must be a modifiable
  // copy, because CreateProcessW may write into the command line it is given.
  std::wstring command = L"\"" + exe_path + L"\"";
  // Start in the temporary folder so that the current folder offers no library.
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  // The environment block is made of wide characters, which CREATE_UNICODE_ENVIRONMENT has to
  // announce. On failure process_ stays null, and Started() reports that.
  if (!CreateProcessW(exe_path.c_str(), command.data(), nullptr, nullptr, FALSE,
                      CREATE_UNICODE_ENVIRONMENT, environment.data(), temp, &startup, &info))
    return;
  // Closing the thread handle does not stop the thread. The process handle is kept: WaitForExit
  // needs it, and while it is open the system does not give the process id to another process, so
  // the window search stays correct.
  CloseHandle(info.hThread);
  process_ = info.hProcess;
  process_id_ = info.dwProcessId;
}

NomikuProcess::~NomikuProcess() {
  if (!process_) return;
  // A wait of zero merely asks whether the process still runs. TerminateProcess returns before the
  // process is gone, hence the second wait: a program file still in use could not be deleted with
  // its temporary folder.
  if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
    TerminateProcess(process_, 99);
    WaitForSingleObject(process_, 5000);
  }
  CloseHandle(process_);
}

namespace {

// Carries the search through EnumWindows' single parameter. `match` points at the caller's
// function, which outlives the search because EnumWindows returns only after the last callback.
struct TopLevelSearch {
  DWORD pid;
  const std::function<bool(HWND)>* match;
  HWND found;
};

BOOL CALLBACK MatchTopLevel(HWND window, LPARAM param) {
  auto* s = reinterpret_cast<TopLevelSearch*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  // The process id is compared first, so `match` runs just on visible windows of the driven
  // process. TRUE goes on to the next window; FALSE below stops at the first match.
  if (pid != s->pid || !IsWindowVisible(window) || !(*s->match)(window)) return TRUE;
  s->found = window;
  return FALSE;
}

}  // namespace

HWND NomikuProcess::FindTopLevel(const std::function<bool(HWND)>& match) const {
  TopLevelSearch search{process_id_, &match, nullptr};
  // The return value is no use here: EnumWindows also returns FALSE when the callback stops it on
  // a match. `found` tells the two apart.
  EnumWindows(MatchTopLevel, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Allows 60 seconds for the window and then WaitUntil's default of 20 for the history box. The
// window is returned even if that second wait runs out.
HWND NomikuProcess::WaitForMainWindow() {
  HWND found = nullptr;
  WaitUntil(
      [&] {
        found = FindTopLevel([](HWND w) { return ClassName(w) == kMainWindowClass; });
        return found != nullptr;
      },
      std::chrono::seconds(60));
  // The window's start is complete once it has been painted: the history box, a stand-in until
  // then, has its real window.
  if (found) WaitUntil([&] { return ClassName(GetDlgItem(found, kIdComboBoxEqu)) == L"ComboBox"; });
  return found;
}

HWND NomikuProcess::WaitForDialog() {
  HWND found = nullptr;
  WaitUntil(
      [&] {
        found = FindTopLevel([](HWND w) { return ClassName(w) == L"#32770"; });
        return found != nullptr;
      },
      std::chrono::seconds(60));
  return found;
}

HWND NomikuProcess::WaitForWindowOfClass(const std::wstring& class_name,
                                         std::chrono::milliseconds timeout) {
  HWND found = nullptr;
  WaitUntil(
      [&] {
        found = FindTopLevel([&](HWND w) { return ClassName(w) == class_name; });
        return found != nullptr;
      },
      timeout);
  return found;
}

HWND NomikuProcess::WaitForMenu() {
  HWND found = nullptr;
  WaitUntil([&] {
    found = FindTopLevel([](HWND w) { return ClassName(w) == L"#32768"; });
    return found != nullptr;
  });
  return found;
}

std::optional<DWORD> NomikuProcess::WaitForExit(std::chrono::milliseconds timeout) {
  if (!process_) return std::nullopt;
  // The exit code is asked for after the process has ended, since GetExitCodeProcess gives
  // STILL_ACTIVE for a running one.
  if (WaitForSingleObject(process_, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0)
    return std::nullopt;
  DWORD code = 0;
  GetExitCodeProcess(process_, &code);
  return code;
}

HWND OpenListMenu(NomikuProcess& process, const MainWindow& window) {
  // Posted, because a popup menu runs its own message loop until it closes and a sent message
  // would not return before that. The point is in screen coordinates.
  PostMessageW(window.Handle(), WM_CONTEXTMENU,
               reinterpret_cast<WPARAM>(window.Control(kIdListBox1)), MAKELPARAM(300, 300));
  return process.WaitForMenu();
}

void ChooseMenuItem(HWND menu, int position) {
  // Nothing is selected in a freshly opened menu, so the first Down reaches item 1; position 2
  // takes two Downs, then Enter.
  for (int i = 0; i < position; ++i) PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
  PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 0);
}

MessageSeen AnswerMessage(NomikuProcess& process, const std::wstring& answer,
                          std::chrono::milliseconds timeout) {
  MessageSeen seen;
  HWND dialog = process.WaitForWindowOfClass(kMessageDialogClassName, timeout);
  if (!dialog) return seen;
  seen.shown = true;
  seen.caption = WindowText(dialog);
  HWND pressed = nullptr;
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    const std::wstring text = WindowText(child);
    // Strictly longer, so an icon's short or empty static does not replace the message, and the
    // first of two equally long texts stays.
    if (_wcsicmp(ClassName(child).c_str(), L"Static") == 0 && text.size() > seen.text.size()) {
      seen.text = text;
    }
    if (_wcsicmp(ClassName(child).c_str(), L"Button") == 0) {
      seen.buttons.push_back(text);
      // The low four bits of a button's style hold its type; the other bits must be masked off
      // before comparing.
      if ((GetWindowLongW(child, GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON) seen.default_button = text;
      // The caption has to match completely, including the ampersand of its access key.
      if (!answer.empty() && text == answer) pressed = child;
    }
  }
  if (pressed) {
    PostMessageW(pressed, BM_CLICK, 0, 0);
    // A dialog that is hidden but not destroyed counts as gone as well.
    WaitUntil([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); });
  }
  return seen;
}

RunningNomiku StartNomiku(const std::wstring& exe_path, const std::wstring& appdata) {
  auto process = std::make_unique<NomikuProcess>(exe_path, appdata);
  HWND window = process->Started() ? process->WaitForMainWindow() : nullptr;
  return {std::move(process), MainWindow(window)};
}

std::optional<DWORD> CloseAndWaitForExit(NomikuProcess& process, const MainWindow& window) {
  PostMessageW(window.Handle(), WM_CLOSE, 0, 0);
  return process.WaitForExit();
}

void MainWindow::SetText(int id, const std::wstring& text) const {
  SendMessageW(Control(id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// Waits until the text has grown by the typed length. This presumes that nothing is selected in
// the box: typing over a selection replaces it, the length falls short and the wait runs to its
// timeout. The tests therefore clear the box first.
void MainWindow::Type(const std::wstring& text) const {
  HWND edit = Control(kIdEditEqu);
  size_t before = WindowText(edit).size();
  for (wchar_t c : text) PostMessageW(edit, WM_CHAR, c, 1);
  WaitUntil([&] { return WindowText(edit).size() >= before + text.size(); });
}

void MainWindow::PressEnter() const {
  HWND edit = Control(kIdEditEqu);
  // The second parameter holds what a keyboard would deliver: repeat count 1 and scan code 0x1C.
  // The release adds bits 30 and 31, for a key that was down and is now going up.
  PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 0x001C0001);
  PostMessageW(edit, WM_KEYUP, VK_RETURN, 0xC01C0001);
}

// Sent, so the button's click has been handled when this returns and its effect can be read
// without waiting.
void MainWindow::Click(int id) const { SendMessageW(Control(id), BM_CLICK, 0, 0); }

// Posts the complete sequence Windows produces for a double-click, so the outcome does not depend
// on the system's double-click time.
void MainWindow::DoubleClick(int id, int x, int y) const {
  HWND control = Control(id);
  LPARAM point = MAKELPARAM(x, y);
  PostMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, point);
  PostMessageW(control, WM_LBUTTONUP, 0, point);
  PostMessageW(control, WM_LBUTTONDBLCLK, MK_LBUTTON, point);
  PostMessageW(control, WM_LBUTTONUP, 0, point);
}

std::pair<int, int> MainWindow::Selection(int id) const {
  DWORD result = static_cast<DWORD>(SendMessageW(Control(id), EM_GETSEL, 0, 0));
  return {LOWORD(result), HIWORD(result)};
}

void MainWindow::SetCaret(int id, int position) const {
  SendMessageW(Control(id), EM_SETSEL, position, position);
}

std::vector<std::wstring> MainWindow::ListItems() const {
  HWND list = Control(kIdListBox1);
  std::vector<std::wstring> items;
  // An error count of -1 leaves the loop unentered and the result empty. The buffer below must be
  // large enough for the longest item, as LB_GETTEXT is not told its size.
  LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    wchar_t buffer[512] = {};
    SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(buffer));
    items.push_back(buffer);
  }
  return items;
}

std::vector<std::wstring> MainWindow::HistoryItems() const {
  HWND combo = Control(kIdComboBoxEqu);
  std::vector<std::wstring> items;
  LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    wchar_t buffer[512] = {};
    SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(buffer));
    items.push_back(buffer);
  }
  return items;
}

bool MainWindow::Checked(int id) const {
  return SendMessageW(Control(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

bool MainWindow::Enabled(int id) const { return IsWindowEnabled(Control(id)) != FALSE; }

bool MainWindow::TopMost() const {
  return (GetWindowLongW(window_, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

RECT MainWindow::Bounds() const {
  RECT r{};
  GetWindowRect(window_, &r);
  return r;
}

void MainWindow::SystemCommand(WPARAM command) const {
  PostMessageW(window_, WM_SYSCOMMAND, command, 0);
}

HWND MainWindow::FocusedWindow() const {
  GUITHREADINFO info{};
  info.cbSize = sizeof(info);
  // GetFocus knows just the calling thread's focus, so the window's own thread is queried instead.
  // The call fails unless cbSize is set.
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(window_, nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

void MainWindow::PressKey(HWND target, UINT key, bool alt) const {
  UINT scan = MapVirtualKeyW(key, MAPVK_VK_TO_VSC);
  // Bit 0 is a repeat count of 1, the scan code starts at bit 16 and bit 29 says that Alt is held.
  // Tab, scan code 0x0F, gives 0x000F0001 for down and 0xC00F0001 for up.
  LPARAM down = 1 | (static_cast<LPARAM>(scan) << 16) | (alt ? (1 << 29) : 0);
  LPARAM up = down | (1u << 30) | (1u << 31);
  PostMessageW(target, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, key, down);
  PostMessageW(target, alt ? WM_SYSKEYUP : WM_KEYUP, key, up);
}

HWND MainWindow::Spin() const { return FindWindowExW(window_, nullptr, UPDOWN_CLASSW, nullptr); }

void MainWindow::ClickAt(HWND target, int x, int y) const {
  LPARAM point = MAKELPARAM(x, y);
  PostMessageW(target, WM_LBUTTONDOWN, MK_LBUTTON, point);
  PostMessageW(target, WM_LBUTTONUP, 0, point);
}

HWND MainWindow::HistoryEdit() const {
  return FindWindowExW(Control(kIdComboBoxEqu), nullptr, L"Edit", nullptr);
}

namespace {

BOOL CALLBACK MatchComboList(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<std::pair<DWORD, HWND>*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (pid != search->first || ClassName(window) != L"ComboLBox") return TRUE;
  search->second = window;
  return FALSE;
}

}  // namespace

// A combo box's drop-down list is not a child of the combo box, so it is searched for among the
// top-level windows by process and class. Visibility is not tested, so a closed list can be found
// too; callers wait for it to show.
HWND MainWindow::HistoryList() const {
  DWORD pid = 0;
  GetWindowThreadProcessId(window_, &pid);
  std::pair<DWORD, HWND> search(pid, nullptr);
  EnumWindows(MatchComboList, reinterpret_cast<LPARAM>(&search));
  return search.second;
}

RECT MainWindow::ScrollBarStrip(HWND list) {
  RECT client{};
  GetClientRect(list, &client);
  POINT top_left{0, 0};
  POINT bottom_right{client.right, client.bottom};
  ClientToScreen(list, &top_left);
  ClientToScreen(list, &bottom_right);
  RECT window{};
  GetWindowRect(list, &window);
  // The border right of the strip is as wide as the one left of the client area.
  int border = top_left.x - window.left;
  // With a window from x = 100 to 300 and a client area from 102 to 281, the border is 2 and the
  // strip runs from 281 to 298. Without a scroll bar its width is 0.
  return RECT{bottom_right.x, top_left.y, window.right - border, bottom_right.y};
}

bool MainWindow::HistoryDroppedDown() const {
  return SendMessageW(Control(kIdComboBoxEqu), CB_GETDROPPEDSTATE, 0, 0) != FALSE;
}

}  // namespace nomiku::e2e

// Drives a running Nomiku.exe from another process, as a user would: finds its windows and
// controls, types, clicks and reads texts through window messages.
#ifndef NOMIKU_TESTS_E2E_NOMIKU_DRIVER_H_
#define NOMIKU_TESTS_E2E_NOMIKU_DRIVER_H_

#include <windows.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace nomiku::e2e {

// Polls `condition` every 20 ms until it holds or `timeout` has passed.
bool WaitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = std::chrono::seconds(20));

std::wstring WindowText(HWND window);
std::wstring ClassName(HWND window);

// Brightness of screen pixels in a rectangle (screen coordinates): the mean and the largest
// luma (0-255).
struct Brightness {
  double mean = 0;
  int max = 0;
};
Brightness ScreenBrightness(const RECT& area);

// A folder under the temporary folder, removed with its contents at destruction.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::wstring& Path() const { return path_; }
  std::wstring File(const std::wstring& name) const { return path_ + L"\\" + name; }

 private:
  std::wstring path_;
};

bool FileExists(const std::wstring& path);
void WriteTextFile(const std::wstring& path, const std::string& utf8);
// The folder of the running test program (where the build puts Nomiku.exe and Vexal.dll).
std::wstring ProgramFolder();

// One run of Nomiku.exe with its own APPDATA folder.
class NomikuProcess {
 public:
  NomikuProcess(const std::wstring& exe_path, const std::wstring& appdata);
  ~NomikuProcess();  // ends the process if it still runs
  NomikuProcess(const NomikuProcess&) = delete;
  NomikuProcess& operator=(const NomikuProcess&) = delete;

  bool Started() const { return process_ != nullptr; }
  // The main window, once it is visible.
  HWND WaitForMainWindow();
  // A message box of the process (dialog class #32770), once it is visible.
  HWND WaitForDialog();
  // A popup menu window of the process, once it is visible.
  HWND WaitForMenu();
  // A visible top-level window of the process with that window class (null when none appeared
  // within the time).
  HWND WaitForWindowOfClass(const std::wstring& class_name,
                            std::chrono::milliseconds timeout = std::chrono::seconds(60));
  // The exit code, or nullopt if the process has not ended within the time.
  std::optional<DWORD> WaitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(30));
  DWORD Id() const { return process_id_; }

 private:
  HWND FindTopLevel(const std::function<bool(HWND)>& match) const;

  HANDLE process_ = nullptr;
  DWORD process_id_ = 0;
};

// The main window's controls.
class MainWindow {
 public:
  explicit MainWindow(HWND window) : window_(window) {}
  HWND Handle() const { return window_; }
  HWND Control(int id) const { return GetDlgItem(window_, id); }

  std::wstring Text(int id) const { return WindowText(Control(id)); }
  void SetText(int id, const std::wstring& text) const;
  // Types characters into the expression box through the window's message queue.
  void Type(const std::wstring& text) const;
  // Presses Enter in the expression box (through the message queue, like the keyboard).
  void PressEnter() const;
  void Click(int id) const;
  void DoubleClick(int id, int x, int y) const;
  // Caret (selection start) and selection end of an edit box.
  std::pair<int, int> Selection(int id) const;
  void SetCaret(int id, int position) const;
  std::vector<std::wstring> ListItems() const;
  std::vector<std::wstring> HistoryItems() const;
  bool Checked(int id) const;
  bool Enabled(int id) const;
  bool TopMost() const;
  RECT Bounds() const;
  bool Minimized() const { return IsIconic(window_) != FALSE; }
  void SystemCommand(WPARAM command) const;
  // The window of the program's thread that has the keyboard focus (null when none has it).
  HWND FocusedWindow() const;
  // Presses and releases a key in `target` through the message queue; with `alt`, as a
  // system key (Alt held).
  void PressKey(HWND target, UINT key, bool alt = false) const;
  // The spin buttons of the digit box.
  HWND Spin() const;
  // Presses and releases the left mouse button at a client point of `target`.
  void ClickAt(HWND target, int x, int y) const;
  // The history box's edit part and drop-down list.
  HWND HistoryEdit() const;
  HWND HistoryList() const;
  bool HistoryDroppedDown() const;
  // The strip of a list box (or drop-down list) right of its client area and inside its
  // border, where the scroll bar is, in screen coordinates.
  static RECT ScrollBarStrip(HWND list);

 private:
  HWND window_;
};

// Opens the list's context menu as the context-menu key does (WM_CONTEXTMENU) and waits for it;
// null when none appeared.
HWND OpenListMenu(NomikuProcess& process, const MainWindow& window);
// Chooses item `position` (from 1) of an open popup menu with the arrow keys and Enter.
void ChooseMenuItem(HWND menu, int position);

// What a message dialog of the program (kMessageDialogClassName) showed.
struct MessageSeen {
  bool shown = false;
  std::wstring caption;
  std::wstring text;  // the longest static text: the message
  std::vector<std::wstring> buttons;
  std::wstring default_button;
};
// Waits for the program's message dialog, reads it and presses the button captioned `answer`
// (none when `answer` is empty or no such button exists); waits until the dialog is gone.
MessageSeen AnswerMessage(NomikuProcess& process, const std::wstring& answer,
                          std::chrono::milliseconds timeout = std::chrono::seconds(60));

// A started program and its main window (a null handle when none appeared).
struct RunningNomiku {
  std::unique_ptr<NomikuProcess> process;
  MainWindow window;
};
// Starts `exe_path` with its own APPDATA folder and waits for its main window.
RunningNomiku StartNomiku(const std::wstring& exe_path, const std::wstring& appdata);
// Closes the main window (WM_CLOSE) and waits for the process's exit code (nullopt when it has
// not ended within the time).
std::optional<DWORD> CloseAndWaitForExit(NomikuProcess& process, const MainWindow& window);

}  // namespace nomiku::e2e

#endif  // NOMIKU_TESTS_E2E_NOMIKU_DRIVER_H_

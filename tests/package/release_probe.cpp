// A helper of the release test, run under Wine:
//   release_probe hold <file> <seconds>  opens the file sharing reading only (neither writing nor
//                                        deletion, so it cannot be replaced or moved) and keeps it
//                                        open that long;
//   release_probe dialogs                prints the number of visible message boxes (Nomiku's
//                                        own class, or the system's "#32770") of processes
//                                        named Nomiku.exe;
//   release_probe answer                 presses the default button of each of those message
//                                        boxes and prints how many it answered;
//   release_probe texts                  prints, in UTF-8, the texts of the visible dialog windows
//                                        (class "#32770": NSIS's wizards) and of their controls,
//                                        one a line;
//   release_probe click <id>             clicks the button with that control ID in those windows;
//   release_probe uncheck <text>         clicks every ticked check box in them whose text holds
//                                        <text> (so that it is not);
//   release_probe run <command line>     starts a program with exactly that command line (quotes
//                                        as written, which a shell's arguments cannot carry),
//                                        waits for it and ends with its exit code.
// Test environment only.
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <set>
#include <string>
#include <vector>

#include "common/vcl/timed_message_dialog.h"
#include "product_names.h"

namespace {

std::set<DWORD> NomikuProcesses() {
  std::set<DWORD> found;
  HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return found;
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof(entry);
  for (BOOL more = ::Process32FirstW(snapshot, &entry); more;
       more = ::Process32NextW(snapshot, &entry)) {
    if (::lstrcmpiW(entry.szExeFile, L"" NOMIKU_PROGRAM_FILE) == 0)
      found.insert(entry.th32ProcessID);
  }
  ::CloseHandle(snapshot);
  return found;
}

struct DialogCount {
  std::set<DWORD> processes;
  int count = 0;
  bool answer = false;  // press each one's default button
};

BOOL CALLBACK PressDefaultButton(HWND child, LPARAM) {
  wchar_t name[16] = {};
  ::GetClassNameW(child, name, 16);
  if (::lstrcmpiW(name, L"Button") == 0 &&
      (::GetWindowLongW(child, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
    ::PostMessageW(child, BM_CLICK, 0, 0);
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK CountDialog(HWND window, LPARAM parameter) {
  auto* dialogs = reinterpret_cast<DialogCount*>(parameter);
  wchar_t name[64] = {};
  ::GetClassNameW(window, name, 64);
  DWORD process = 0;
  ::GetWindowThreadProcessId(window, &process);
  const bool dialog =
      std::wcscmp(name, L"#32770") == 0 || std::wcscmp(name, nomiku::kMessageDialogClassName) == 0;
  if (dialog && ::IsWindowVisible(window) && dialogs->processes.count(process) != 0) {
    ++dialogs->count;
    if (dialogs->answer) ::EnumChildWindows(window, PressDefaultButton, 0);
  }
  return TRUE;
}

// The visible top-level windows of class "#32770".
BOOL CALLBACK AddWizard(HWND window, LPARAM parameter) {
  wchar_t name[16] = {};
  ::GetClassNameW(window, name, 16);
  if (std::wcscmp(name, L"#32770") == 0 && ::IsWindowVisible(window)) {
    reinterpret_cast<std::vector<HWND>*>(parameter)->push_back(window);
  }
  return TRUE;
}

std::vector<HWND> Wizards() {
  std::vector<HWND> windows;
  ::EnumWindows(AddWizard, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

void PrintText(HWND window) {
  if (!::IsWindowVisible(window)) return;
  wchar_t text[1024] = {};
  ::SendMessageW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text));
  if (text[0] == L'\0') return;
  char bytes[4096] = {};
  const int size =
      ::WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes, sizeof(bytes) - 1, nullptr, nullptr);
  if (size <= 1) return;
  std::fwrite(bytes, 1, static_cast<size_t>(size - 1), stdout);
  std::fputc('\n', stdout);
}

BOOL CALLBACK PrintChildText(HWND window, LPARAM) {
  PrintText(window);
  return TRUE;
}

BOOL CALLBACK UncheckBox(HWND window, LPARAM parameter) {
  wchar_t name[16] = {};
  ::GetClassNameW(window, name, 16);
  wchar_t text[256] = {};
  ::SendMessageW(window, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text));
  const LONG style = ::GetWindowLongW(window, GWL_STYLE) & BS_TYPEMASK;
  if (::lstrcmpiW(name, L"Button") == 0 && (style == BS_AUTOCHECKBOX || style == BS_CHECKBOX) &&
      std::wcsstr(text, reinterpret_cast<const wchar_t*>(parameter)) != nullptr &&
      ::SendMessageW(window, BM_GETCHECK, 0, 0) == BST_CHECKED) {
    ::SendMessageW(window, BM_CLICK, 0, 0);
  }
  return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 4 && std::wcscmp(argv[1], L"hold") == 0) {
    HANDLE file = ::CreateFileW(argv[2], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      std::fwprintf(stderr, L"cannot open %ls\n", argv[2]);
      return 1;
    }
    std::wprintf(L"holding\n");
    std::fflush(stdout);
    ::Sleep(static_cast<DWORD>(std::wcstol(argv[3], nullptr, 10)) * 1000u);
    ::CloseHandle(file);
    return 0;
  }
  if (argc == 2 &&
      (std::wcscmp(argv[1], L"dialogs") == 0 || std::wcscmp(argv[1], L"answer") == 0)) {
    DialogCount dialogs;
    dialogs.answer = std::wcscmp(argv[1], L"answer") == 0;
    dialogs.processes = NomikuProcesses();
    ::EnumWindows(CountDialog, reinterpret_cast<LPARAM>(&dialogs));
    std::wprintf(L"%d\n", dialogs.count);
    return 0;
  }
  if (argc == 2 && std::wcscmp(argv[1], L"texts") == 0) {
    for (HWND window : Wizards()) {
      PrintText(window);
      ::EnumChildWindows(window, PrintChildText, 0);
    }
    return 0;
  }
  if (argc == 3 && std::wcscmp(argv[1], L"click") == 0) {
    const int id = static_cast<int>(std::wcstol(argv[2], nullptr, 10));
    for (HWND window : Wizards()) {
      HWND button = ::GetDlgItem(window, id);
      if (button != nullptr && ::IsWindowEnabled(button)) {
        ::SendMessageW(button, BM_CLICK, 0, 0);
        return 0;
      }
    }
    return 1;
  }
  if (argc == 3 && std::wcscmp(argv[1], L"uncheck") == 0) {
    for (HWND window : Wizards()) {
      ::EnumChildWindows(window, UncheckBox, reinterpret_cast<LPARAM>(argv[2]));
    }
    return 0;
  }
  if (argc == 3 && std::wcscmp(argv[1], L"run") == 0) {
    std::wstring command_line = argv[2];
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!::CreateProcessW(nullptr, &command_line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &process)) {
      std::fwprintf(stderr, L"cannot start %ls\n", argv[2]);
      return 255;
    }
    ::CloseHandle(process.hThread);
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 255;
    ::GetExitCodeProcess(process.hProcess, &code);
    ::CloseHandle(process.hProcess);
    return static_cast<int>(code);
  }
  std::fwprintf(
      stderr,
      L"usage: release_probe hold <file> <seconds> | dialogs | answer | texts | click <id> | run "
      L"<command>\n");
  return 2;
}

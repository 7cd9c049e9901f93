// A helper of the release test, run under Wine:
//   release_probe hold <file> <seconds>  opens the file sharing reading only (neither writing nor
//                                        deletion, so it cannot be replaced or moved) and keeps it
//                                        open that long;
//   release_probe dialogs                prints the number of visible message boxes (class
//                                        "#32770") of processes named Nomiku.exe.
// Test environment only.
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <set>
#include <string>

namespace {

std::set<DWORD> NomikuProcesses() {
  std::set<DWORD> found;
  HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return found;
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof(entry);
  for (BOOL more = ::Process32FirstW(snapshot, &entry); more;
       more = ::Process32NextW(snapshot, &entry)) {
    if (::lstrcmpiW(entry.szExeFile, L"Nomiku.exe") == 0) found.insert(entry.th32ProcessID);
  }
  ::CloseHandle(snapshot);
  return found;
}

struct DialogCount {
  std::set<DWORD> processes;
  int count = 0;
};

BOOL CALLBACK CountDialog(HWND window, LPARAM parameter) {
  auto* dialogs = reinterpret_cast<DialogCount*>(parameter);
  wchar_t name[16] = {};
  ::GetClassNameW(window, name, 16);
  DWORD process = 0;
  ::GetWindowThreadProcessId(window, &process);
  if (std::wcscmp(name, L"#32770") == 0 && ::IsWindowVisible(window) &&
      dialogs->processes.count(process) != 0) {
    ++dialogs->count;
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
  if (argc == 2 && std::wcscmp(argv[1], L"dialogs") == 0) {
    DialogCount dialogs;
    dialogs.processes = NomikuProcesses();
    ::EnumWindows(CountDialog, reinterpret_cast<LPARAM>(&dialogs));
    std::wprintf(L"%d\n", dialogs.count);
    return 0;
  }
  std::fwprintf(stderr, L"usage: release_probe hold <file> <seconds> | dialogs\n");
  return 2;
}

// Prints the process number of every running program with the given file name and that of the
// process that started it ("<number> <parent's number>", one line each): the end-to-end test of
// the update shows by it who started the program again.
//
// Usage: parent_process FILE-NAME
#include <windows.h>

#include <tlhelp32.h>

#include <cstdio>
#include <cwchar>

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fwprintf(stderr, L"Usage: parent_process FILE-NAME\n");
    return 2;
  }
  const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 1;
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof(entry);
  for (BOOL more = ::Process32FirstW(snapshot, &entry); more;
       more = ::Process32NextW(snapshot, &entry)) {
    if (::lstrcmpiW(entry.szExeFile, argv[1]) == 0) {
      std::fwprintf(stdout, L"%lu %lu\n", entry.th32ProcessID, entry.th32ParentProcessID);
    }
  }
  ::CloseHandle(snapshot);
  return 0;
}

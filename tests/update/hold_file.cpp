// Holds a file open for reading, without letting others delete or rename it, for a number of
// seconds: another program that has the file open, as the end-to-end test of the update needs.
//
// Usage: hold_file PATH SECONDS
#include <windows.h>

#include <cstdio>
#include <cwchar>

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fwprintf(stderr, L"Usage: hold_file PATH SECONDS\n");
    return 2;
  }
  const HANDLE file = ::CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    std::fwprintf(stderr, L"hold_file: cannot open %ls\n", argv[1]);
    return 1;
  }
  ::Sleep(static_cast<DWORD>(std::wcstol(argv[2], nullptr, 10)) * 1000u);
  ::CloseHandle(file);
  return 0;
}

// Holds the update mutex of an installation for a number of seconds, as a hung start or another
// program could: the end-to-end test of the update shows that a start then waits only briefly.
//
// Usage: hold_mutex PROGRAM-PATH SECONDS
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "common/text/wide_text.h"
#include "update/update_guard.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fwprintf(stderr, L"Usage: hold_mutex PROGRAM-PATH SECONDS\n");
    return 2;
  }
  std::wstring key = argv[1];
  ::CharUpperBuffW(key.data(), static_cast<DWORD>(key.size()));
  const std::u16string name = nomiku::InstallationMutexName(nomiku::FromWide(key.c_str()));
  const HANDLE mutex = ::CreateMutexW(nullptr, TRUE, nomiku::WidePtr(name));
  if (mutex == nullptr || ::GetLastError() == ERROR_ALREADY_EXISTS) {
    std::fwprintf(stderr, L"hold_mutex: cannot own the mutex\n");
    return 1;
  }
  std::fwprintf(stdout, L"held\n");
  std::fflush(stdout);
  ::Sleep(static_cast<DWORD>(std::wcstol(argv[2], nullptr, 10)) * 1000u);
  ::CloseHandle(mutex);
  return 0;
}

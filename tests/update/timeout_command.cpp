// A stand-in for the "timeout" command of Windows, which the update script calls as
// "timeout /t 1 > nul" and which Wine's command interpreter lacks. Test environment only.
//
// Usage: timeout /t SECONDS [/nobreak]
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <cwctype>

int wmain(int argc, wchar_t** argv) {
  long seconds = -2;
  for (int i = 1; i < argc; ++i) {
    const wchar_t* argument = argv[i];
    if ((argument[0] == L'/' || argument[0] == L'-') && std::towlower(argument[1]) == L't' &&
        argument[2] == L'\0' && i + 1 < argc) {
      seconds = std::wcstol(argv[++i], nullptr, 10);
    }
  }
  if (seconds < -1 || seconds > 99999) {
    std::fwprintf(stderr, L"ERROR: Invalid syntax. Usage: timeout /t SECONDS [/nobreak]\n");
    return 1;
  }
  ::Sleep(seconds < 0 ? INFINITE : static_cast<DWORD>(seconds) * 1000u);
  return 0;
}

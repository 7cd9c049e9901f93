// Functions of system libraries that only rare paths need (sockets, the shell, network drives),
// found when first called instead of being imported: the program then starts without loading
// those libraries.
#ifndef NOMIKU_COMMON_RTL_SYSTEM_FUNCTION_H_
#define NOMIKU_COMMON_RTL_SYSTEM_FUNCTION_H_

#include <windows.h>

#include <string>

namespace nomiku {

// The system folder (no trailing "\"), or "" when it cannot be read.
std::wstring SystemFolderPath();

// The export `name` of the library `library` (a bare file name), loaded from the system folder
// and kept loaded for the rest of the process; null when the library or the export is missing.
FARPROC FindSystemFunction(const wchar_t* library, const char* name);

// FindSystemFunction typed as the function's declaration, e.g.
//   static const auto start = SystemFunction<decltype(&::WSAStartup)>(L"ws2_32.dll", "WSAStartup");
template <typename Func>
Func SystemFunction(const wchar_t* library, const char* name) {
  return reinterpret_cast<Func>(reinterpret_cast<void*>(FindSystemFunction(library, name)));
}

}  // namespace nomiku

#endif  // NOMIKU_COMMON_RTL_SYSTEM_FUNCTION_H_

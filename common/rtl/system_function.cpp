#include "common/rtl/system_function.h"

#include <string>

namespace nomiku {

std::wstring SystemFolderPath() {
  wchar_t folder[MAX_PATH] = {};
  const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return std::wstring();
  return std::wstring(folder, length);
}

FARPROC FindSystemFunction(const wchar_t* library, const char* name) {
  // The full path: a bare name would also search the program's folder and the current one.
  const std::wstring folder = SystemFolderPath();
  if (folder.empty()) return nullptr;
  const std::wstring path = folder + L"\\" + library;
  // Never freed: the callers keep the function for the rest of the process.
  const HMODULE module = ::LoadLibraryW(path.c_str());
  return module == nullptr ? nullptr : ::GetProcAddress(module, name);
}

}  // namespace nomiku

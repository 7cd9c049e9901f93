#include "common/rtl/library_loading.h"

#include <vector>

#include "common/rtl/file_system_queries.h"
#include "common/rtl/path_text.h"
#include "common/text/wide_text.h"

namespace nomiku {

std::u16string ModuleFileName(HMODULE module) {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length =
        ::GetModuleFileNameW(module, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return std::u16string();
    if (length < buffer.size()) return FromWide(buffer.data(), length);
    buffer.resize(buffer.size() * 2);
  }
}

void ExcludeCurrentFolderFromLibrarySearch() {
  // A library folder set for the process replaces the current folder in the search order. The
  // system folder is searched anyway, so naming it adds no new place. (An empty name would do
  // on Windows, but not every loader honours it.)
  wchar_t systemFolder[MAX_PATH] = {};
  const UINT length = ::GetSystemDirectoryW(systemFolder, MAX_PATH);
  if (length > 0 && length < MAX_PATH) ::SetDllDirectoryW(systemFolder);
}

HMODULE LoadLibraryByName(const std::u16string& fileName) {
  return ::LoadLibraryW(WidePtr(fileName));
}

HMODULE LoadProgramLibrary(const std::u16string& fileName) {
  const std::u16string besideProgram = ExtractFilePath(ModuleFileName(nullptr)) + fileName;
  if (FileExists(besideProgram)) {
    return ::LoadLibraryExW(WidePtr(besideProgram), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  }
  return LoadLibraryByName(fileName);
}

std::u16string LoadedLibraryPath(const std::u16string& fileName) {
  const HMODULE module = ::GetModuleHandleW(WidePtr(fileName));
  return module == nullptr ? std::u16string() : ModuleFileName(module);
}

}  // namespace nomiku

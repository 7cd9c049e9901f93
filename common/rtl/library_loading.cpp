#include "common/rtl/library_loading.h"

#include <vector>

#include "common/rtl/path_text.h"
#include "common/text/wide_text.h"

namespace nomiku {
namespace {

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

}  // namespace

void ExcludeCurrentFolderFromLibrarySearch() {
  // A library folder set for the process replaces the current folder in the search order. The
  // program's own folder is searched first anyway, so naming it adds no new place. (An empty
  // name would do on Windows, but not every loader honours it.)
  const std::u16string programFolder = ExtractFileDir(ModuleFileName(nullptr));
  if (!programFolder.empty()) ::SetDllDirectoryW(WidePtr(programFolder));
}

HMODULE LoadLibraryByName(const std::u16string& fileName) {
  return ::LoadLibraryW(WidePtr(fileName));
}

std::u16string LoadedLibraryPath(const std::u16string& fileName) {
  const HMODULE module = ::GetModuleHandleW(WidePtr(fileName));
  return module == nullptr ? std::u16string() : ModuleFileName(module);
}

}  // namespace nomiku

// Owning wrappers for handles of the Windows API.
#ifndef NOMIKU_COMMON_RTL_UNIQUE_HANDLE_H_
#define NOMIKU_COMMON_RTL_UNIQUE_HANDLE_H_

#include <windows.h>

#include <memory>
#include <type_traits>

namespace nomiku {

struct KernelHandleCloser {
  void operator()(HANDLE handle) const {
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
  }
};
// A kernel object handle (process, thread, event, file) closed on destruction.
using UniqueHandle = std::unique_ptr<std::remove_pointer_t<HANDLE>, KernelHandleCloser>;

struct RegistryKeyCloser {
  void operator()(HKEY key) const { ::RegCloseKey(key); }
};
// An open registry key closed on destruction.
using UniqueRegistryKey = std::unique_ptr<std::remove_pointer_t<HKEY>, RegistryKeyCloser>;

struct ModuleFreer {
  void operator()(HMODULE module) const { ::FreeLibrary(module); }
};
// A loaded library released on destruction.
using UniqueModule = std::unique_ptr<std::remove_pointer_t<HMODULE>, ModuleFreer>;

}  // namespace nomiku

#endif  // NOMIKU_COMMON_RTL_UNIQUE_HANDLE_H_

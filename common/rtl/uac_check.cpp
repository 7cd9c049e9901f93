/*
 * Answers from the machine-wide policy key, which is closed before the result is judged so that
 * the throw cannot leak the handle.
 */
#include "common/rtl/uac_check.h"

#include <windows.h>

#include "common/rtl/windows_version.h"

namespace nomiku {

bool IsUacEnabled() {
  if (WindowsMajorVersion() < 6) return false;
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                      L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System", 0,
                      KEY_READ, &key) != ERROR_SUCCESS) {
    return false;
  }
  DWORD type = 0;
  DWORD value = 0;
  DWORD size = sizeof(value);
  const LONG status =
      ::RegQueryValueExW(key, L"EnableLUA", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  ::RegCloseKey(key);
  if (status != ERROR_SUCCESS || type != REG_DWORD || size != sizeof(value)) {
    throw RegistryError("Invalid data type for 'EnableLUA'");
  }
  // The signed cast turns stored values from 0x80000000 up negative, so they count as off, like 0.
  return static_cast<int32_t>(value) > 0;
}

}  // namespace nomiku

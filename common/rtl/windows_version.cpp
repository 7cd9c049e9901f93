#include "common/rtl/windows_version.h"

#include <windows.h>

namespace nomiku {

unsigned WindowsMajorVersion() {
  // GetVersionEx reports at most the version the program is declared for; the major number
  // only needs to tell pre-Vista systems apart.
  OSVERSIONINFOW info = {};
  info.dwOSVersionInfoSize = sizeof(info);
  if (!::GetVersionExW(&info)) return 0;
  return info.dwMajorVersion;
}

}  // namespace nomiku

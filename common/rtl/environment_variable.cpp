/*
 * Reads a process environment variable through a buffer that grows until the value fits.
 */
#include "common/rtl/environment_variable.h"

#include <windows.h>

#include <vector>

#include "common/text/wide_text.h"

namespace nomiku {

std::u16string GetEnvironmentValue(const std::u16string& name) {
  std::vector<wchar_t> buffer(256);
  for (;;) {
    const DWORD length =
        ::GetEnvironmentVariableW(WidePtr(name), buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return std::u16string();
    if (length < buffer.size()) return FromWide(buffer.data(), length);
    // When the buffer is too small, the returned length is the size needed, terminator included.
    buffer.resize(length);
  }
}

}  // namespace nomiku

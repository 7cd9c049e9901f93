// Conversion from the system's ANSI code page.
#include <windows.h>

#include <cstring>

#include "evaluate_expression.h"

namespace vexal {

bool AnsiToUtf16(const char* text, std::u16string& out) {
  size_t bytes = std::strlen(text);
  out.clear();
  if (bytes == 0 || bytes > 0x7FFFFFFE) return false;
  // One UTF-16 unit at most per byte, plus the terminator.
  out.resize(bytes + 1);
  int converted =
      MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(bytes),
                          reinterpret_cast<wchar_t*>(out.data()), static_cast<int>(bytes + 1));
  if (converted < 1) {
    out.clear();
    return false;
  }
  out.resize(static_cast<size_t>(converted));
  return true;
}

}  // namespace vexal

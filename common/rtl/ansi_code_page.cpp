#include "common/rtl/ansi_code_page.h"

#include <windows.h>

#include "common/text/wide_text.h"

namespace nomiku {

std::string ToAnsiCodePage(const std::u16string& text) {
  if (text.empty()) return std::string();
  const int units = static_cast<int>(text.size());
  const int length =
      ::WideCharToMultiByte(CP_ACP, 0, WidePtr(text), units, nullptr, 0, nullptr, nullptr);
  std::string ansi(length, '\0');
  ::WideCharToMultiByte(CP_ACP, 0, WidePtr(text), units, ansi.data(), length, nullptr, nullptr);
  return ansi;
}

}  // namespace nomiku

#include "common/rtl/ansi_code_page.h"

#include <windows.h>

#include "common/rtl/code_page_fit.h"
#include "common/text/wide_text.h"

namespace nomiku {

std::string ToAnsiCodePage(const std::u16string& text) {
  // A source length of 0 makes WideCharToMultiByte fail, so empty text is answered first.
  if (text.empty()) return std::string();
  const int units = static_cast<int>(text.size());
  const int length =
      ::WideCharToMultiByte(CP_ACP, 0, WidePtr(text), units, nullptr, 0, nullptr, nullptr);
  std::string ansi(length, '\0');
  ::WideCharToMultiByte(CP_ACP, 0, WidePtr(text), units, ansi.data(), length, nullptr, nullptr);
  return ansi;
}

bool ToConsoleCodePageExactly(const std::u16string& text, std::string* bytes) {
  bytes->clear();
  if (text.empty()) return true;
  const UINT codePage = ::GetOEMCP();
  const int units = static_cast<int>(text.size());
  const CodePageConversion conversion = ExactConversionFor(codePage);
  const DWORD flags = conversion.flags;
  const int length =
      ::WideCharToMultiByte(codePage, flags, WidePtr(text), units, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return false;
  std::string encoded(length, '\0');
  BOOL usedDefault = FALSE;
  if (::WideCharToMultiByte(codePage, flags, WidePtr(text), units, encoded.data(), length, nullptr,
                            conversion.reportsDefaultChar ? &usedDefault : nullptr) != length) {
    return false;
  }
  const int readLength = ::MultiByteToWideChar(codePage, 0, encoded.data(), length, nullptr, 0);
  std::wstring readBack(readLength > 0 ? readLength : 0, L'\0');
  if (readLength > 0) {
    ::MultiByteToWideChar(codePage, 0, encoded.data(), length, readBack.data(), readLength);
  }
  if (!IsExactInCodePage(text, usedDefault != FALSE, FromWide(readBack.c_str(), readBack.size()))) {
    return false;
  }
  *bytes = std::move(encoded);
  return true;
}

}  // namespace nomiku

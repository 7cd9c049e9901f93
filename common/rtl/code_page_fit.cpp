#include "common/rtl/code_page_fit.h"

namespace nomiku {

bool IsExactInCodePage(const std::u16string& text, bool usedDefaultChar,
                       const std::u16string& readBack) {
  return !usedDefaultChar && readBack == text;
}

CodePageConversion ExactConversionFor(uint32_t codePage) {
  constexpr uint32_t kNoBestFitChars = 0x400;    // WC_NO_BEST_FIT_CHARS
  constexpr uint32_t kErrorInvalidChars = 0x80;  // WC_ERR_INVALID_CHARS
  switch (codePage) {
    case 65001:  // UTF-8
    case 54936:  // GB 18030
      return {kErrorInvalidChars, false};
    case 65000:  // UTF-7
    case 42:     // symbol
    case 50220:
    case 50221:
    case 50222:
    case 50225:
    case 50227:
    case 50229:
      return {0, false};
    default:
      if (codePage >= 57002 && codePage <= 57011) return {0, false};  // ISCII
      return {kNoBestFitChars, true};
  }
}

}  // namespace nomiku

/*
 * Requires both signs of exactness, since either one alone can miss a change.
 */
#include "common/rtl/code_page_fit.h"

namespace nomiku {

bool IsExactInCodePage(const std::u16string& text, bool usedDefaultChar,
                       const std::u16string& readBack) {
  return !usedDefaultChar && readBack == text;
}

}  // namespace nomiku

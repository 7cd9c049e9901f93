// Whether a text survives the conversion into a single- or double-byte code page.
#ifndef NOMIKU_COMMON_RTL_CODE_PAGE_FIT_H_
#define NOMIKU_COMMON_RTL_CODE_PAGE_FIT_H_

#include <cstdint>
#include <string>

namespace nomiku {

// True when a conversion of `text` into a code page wrote it exactly: no character was replaced
// by the code page's default character (`usedDefaultChar`) and reading the bytes back gives
// `text` again (`readBack`), so no character was changed to a look-alike ("best fit").
bool IsExactInCodePage(const std::u16string& text, bool usedDefaultChar,
                       const std::u16string& readBack);

// The conversion flags a code page accepts for a conversion that must be exact, and whether it
// accepts a pointer that reports the use of the default character: the best-fit switch where
// the code page takes it; only "invalid characters fail" for UTF-8 and GB 18030; nothing for
// UTF-7, the ISO-2022 and ISCII code pages and the symbol code page.
struct CodePageConversion {
  uint32_t flags;
  bool reportsDefaultChar;
};
CodePageConversion ExactConversionFor(uint32_t codePage);

}  // namespace nomiku

#endif  // NOMIKU_COMMON_RTL_CODE_PAGE_FIT_H_

// Whether a text survives the conversion into a single- or double-byte code page.
#ifndef NOMIKU_COMMON_RTL_CODE_PAGE_FIT_H_
#define NOMIKU_COMMON_RTL_CODE_PAGE_FIT_H_

#include <string>

namespace nomiku {

// True when a conversion of `text` into a code page wrote it exactly: no character was replaced
// by the code page's default character (`usedDefaultChar`) and reading the bytes back gives
// `text` again (`readBack`), so no character was changed to a look-alike ("best fit").
bool IsExactInCodePage(const std::u16string& text, bool usedDefaultChar,
                       const std::u16string& readBack);

}  // namespace nomiku

#endif  // NOMIKU_COMMON_RTL_CODE_PAGE_FIT_H_

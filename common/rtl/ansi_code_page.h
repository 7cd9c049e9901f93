// Conversion of UTF-16 text to the system's ANSI code page.
#ifndef NOMIKU_COMMON_RTL_ANSI_CODE_PAGE_H_
#define NOMIKU_COMMON_RTL_ANSI_CODE_PAGE_H_

#include <string>

namespace nomiku {

// `text` in the system's ANSI code page; characters it cannot express become its default
// character.
std::string ToAnsiCodePage(const std::u16string& text);

}  // namespace nomiku

#endif  // NOMIKU_COMMON_RTL_ANSI_CODE_PAGE_H_

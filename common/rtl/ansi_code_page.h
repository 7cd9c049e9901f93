// Conversion of UTF-16 text to the system's ANSI and console (OEM) code pages.
#ifndef NOMIKU_COMMON_RTL_ANSI_CODE_PAGE_H_
#define NOMIKU_COMMON_RTL_ANSI_CODE_PAGE_H_

#include <string>

namespace nomiku {

// `text` in the system's ANSI code page; characters it cannot express become its default
// character.
std::string ToAnsiCodePage(const std::u16string& text);
// `text` in the console (OEM) code page, the one the command interpreter reads a script in.
// False when a character cannot be written there exactly (missing, or only as a look-alike).
bool ToConsoleCodePageExactly(const std::u16string& text, std::string* bytes);

}  // namespace nomiku

#endif  // NOMIKU_COMMON_RTL_ANSI_CODE_PAGE_H_

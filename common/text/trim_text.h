// Trimming of blanks and control characters.
#ifndef NOMIKU_COMMON_TEXT_TRIM_TEXT_H_
#define NOMIKU_COMMON_TEXT_TRIM_TEXT_H_

#include <string_view>

namespace nomiku {

// `text` without its leading and trailing characters whose code is below 33 (blanks, tabs, line
// breaks and the other control characters). In a byte text, bytes from 0x80 on are kept.
std::u16string_view TrimControlChars(std::u16string_view text);
std::string_view TrimControlChars(std::string_view text);

}  // namespace nomiku

#endif  // NOMIKU_COMMON_TEXT_TRIM_TEXT_H_

// Trimming of blanks and control characters.
#ifndef NOMIKU_APP_CORE_TRIM_TEXT_H_
#define NOMIKU_APP_CORE_TRIM_TEXT_H_

#include <string_view>

namespace nomiku {

// `text` without its leading and trailing characters whose code is below 33.
std::u16string_view TrimControlChars(std::u16string_view text);

}  // namespace nomiku

#endif  // NOMIKU_APP_CORE_TRIM_TEXT_H_

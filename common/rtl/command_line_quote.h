// Quoting of one command-line argument.
#ifndef NOMIKU_COMMON_RTL_COMMAND_LINE_QUOTE_H_
#define NOMIKU_COMMON_RTL_COMMAND_LINE_QUOTE_H_

#include <string>

namespace nomiku {

inline constexpr char16_t kTab = u'\t';
inline constexpr char16_t kDoubleQuote = u'"';

// `text` enclosed in `quoteChar` (inner `quoteChar`s doubled) when one of its inner characters
// (neither the first nor the last) is a line feed, a blank, `quoteChar` or `extraChar`.
// An empty text gives two `quoteChar`s; texts shorter than 3 characters are never quoted.
std::u16string QuoteIfNeeded(const std::u16string& text, char16_t extraChar, char16_t quoteChar);

}  // namespace nomiku

#endif  // NOMIKU_COMMON_RTL_COMMAND_LINE_QUOTE_H_

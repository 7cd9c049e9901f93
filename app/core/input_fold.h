// Folding of what an input method writes into the characters the calculator reads.
#ifndef NOMIKU_APP_CORE_INPUT_FOLD_H_
#define NOMIKU_APP_CORE_INPUT_FOLD_H_

#include <string>
#include <string_view>

namespace nomiku {

// The full-width forms of ASCII (U+FF01 to U+FF5E) become their ASCII characters, the
// ideographic space U+3000 and the no-break spaces U+00A0 and U+202F a blank, the signs "×" and
// "÷" "*" and "/", and the minus sign U+2212 and the dashes U+2010 to U+2015 "-". Every other
// character stays; the length never changes.
char16_t FoldInputChar(char16_t c);
std::u16string FoldInputText(std::u16string_view text);

}  // namespace nomiku

#endif  // NOMIKU_APP_CORE_INPUT_FOLD_H_

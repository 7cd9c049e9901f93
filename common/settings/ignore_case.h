// Comparison of UTF-16 texts without regard to letter case.
#ifndef NOMIKU_COMMON_SETTINGS_IGNORE_CASE_H_
#define NOMIKU_COMMON_SETTINGS_IGNORE_CASE_H_

#include <string_view>

namespace nomiku {

// The upper-case form of one UTF-16 unit for the scripts with simple one-to-one case pairs
// (Latin, Greek, Cyrillic, full-width Latin); other units are returned unchanged.
char16_t FoldCase(char16_t c);

// True when the texts have the same length and their units agree after FoldCase.
bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b);

}  // namespace nomiku

#endif  // NOMIKU_COMMON_SETTINGS_IGNORE_CASE_H_

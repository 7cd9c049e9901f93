// The comma list of the stored user values: fields separated by commas, optionally quoted.
#ifndef NOMIKU_APP_CORE_COMMA_LIST_H_
#define NOMIKU_APP_CORE_COMMA_LIST_H_

#include <string>
#include <string_view>
#include <vector>

namespace nomiku {

// Splits a comma list. Blanks and control characters (codes 1 to 32) around fields are skipped;
// a field in double quotes runs to the closing quote ("" inside stands for one quote), any other
// field ends at a comma or at a character with a code of 32 or less; a comma at the very end adds
// an empty last field. Never fails: any text gives some list of fields.
std::vector<std::u16string> SplitCommaList(std::u16string_view text);

// Joins fields so that SplitCommaList gives them back: a field is written as it is unless it is
// empty, starts with a double quote or holds a comma or a character with a code of 32 or less;
// then it is written in double quotes with inner quotes doubled.
std::u16string JoinCommaList(const std::vector<std::u16string>& fields);

}  // namespace nomiku

#endif  // NOMIKU_APP_CORE_COMMA_LIST_H_

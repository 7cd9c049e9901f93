// The delimiters of user values' names, and the expression history.
#ifndef NOMIKU_APP_CORE_CALCULATION_TEXT_H_
#define NOMIKU_APP_CORE_CALCULATION_TEXT_H_

#include <string>
#include <string_view>
#include <vector>

namespace nomiku {

// Characters that may stand on either side of a user value's name for it to be substituted: the
// operators, brackets and bars, "!" and "%", and the blanks the expression library reads.
inline constexpr std::u16string_view kNameDelimiters = u" +-*/()^|!%\t\n";

// Puts `text` first in the history unless an item equal to it without regard to letter case is
// already there. Returns true when it was inserted (at index 0).
bool AddToHistory(std::vector<std::u16string>& history, std::u16string_view text);

}  // namespace nomiku

#endif  // NOMIKU_APP_CORE_CALCULATION_TEXT_H_

// The delimiters of user values' names.
#ifndef NOMIKU_APP_CORE_CALCULATION_TEXT_H_
#define NOMIKU_APP_CORE_CALCULATION_TEXT_H_

#include <string_view>

namespace nomiku {

// Characters that may stand on either side of a user value's name for it to be substituted: the
// operators, brackets and bars, "!" and "%", and the blanks the expression library reads.
inline constexpr std::u16string_view kNameDelimiters = u" +-*/()^|!%\t\n";

}  // namespace nomiku

#endif  // NOMIKU_APP_CORE_CALCULATION_TEXT_H_

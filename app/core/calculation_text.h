// The text preparation of the Enter action, and the expression history.
#ifndef NOMIKU_APP_CORE_CALCULATION_TEXT_H_
#define NOMIKU_APP_CORE_CALCULATION_TEXT_H_

#include <string>
#include <string_view>
#include <vector>

#include "app/core/user_value_list.h"

namespace nomiku {

// Characters that may stand on either side of a user value's name for it to be substituted.
inline constexpr std::u16string_view kNameDelimiters = u" +-*/()^|!";

struct Assignment {
  std::u16string name;  // empty when the text assigns nothing
  std::u16string expression;
};

// Text before the first "=" (trimmed of characters below code 33) is the name; everything
// after it is the expression. Without "=" the whole text is the expression.
Assignment SplitAssignment(std::u16string_view text);

// Only when the expression holds no "(": removes every `thousands_separator`, then every blank.
std::u16string RemoveGrouping(std::u16string_view expression, char16_t thousands_separator);

// Replaces each delimited occurrence of a user value's name (case-sensitive) by "(" + its
// general form + ")", entry by entry from the top of the list. The values are written with "."
// as the decimal point, the only one the expression library reads.
std::u16string SubstituteUserValues(std::u16string_view expression, const UserValueList& list);

// The text handed to the expression library for an expression typed under a locale with these
// separators: digit grouping removed (RemoveGrouping), user values substituted, and, where the
// locale's decimal separator is not ".", every thousands separator removed (also inside
// parentheses, where the library would take it for a decimal point) and every decimal
// separator of the typed text turned into ".". Under a "." locale this is RemoveGrouping and
// SubstituteUserValues alone.
std::u16string PrepareEngineText(std::u16string_view expression, const UserValueList& list,
                                 char16_t decimal_separator, char16_t thousands_separator);

// Puts `text` first in the history unless an item equal to it without regard to letter case is
// already there. Returns true when it was inserted (at index 0).
bool AddToHistory(std::vector<std::u16string>& history, std::u16string_view text);

}  // namespace nomiku

#endif  // NOMIKU_APP_CORE_CALCULATION_TEXT_H_

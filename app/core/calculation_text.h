// The text preparation of the Enter action, and the expression history.
#ifndef NOMIKU_APP_CORE_CALCULATION_TEXT_H_
#define NOMIKU_APP_CORE_CALCULATION_TEXT_H_

#include <string>
#include <string_view>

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

// Without "(" in the expression: removes every `thousands_separator`, then every blank. With
// one, blanks stay and only a `thousands_separator` that stands between two digits goes: there
// it can only be a grouping mark ("(1,234)+1" is "(1234)+1").
std::u16string RemoveGrouping(std::u16string_view expression, char16_t thousands_separator);

// Replaces each delimited occurrence of a user value's name (case-sensitive, the name folded as
// FoldInputText does) by "(" + its general form + ")", entry by entry from the top of the list.
// The values are written with "." as the decimal point, the only one the expression library
// reads, by FormatInsertedValue (so that a value at the top of the range stays finite).
std::u16string SubstituteUserValues(std::u16string_view expression, const UserValueList& list);

// The text handed to the expression library for an expression typed under a locale with these
// separators: input-method forms folded (FoldInputText), digit grouping removed (RemoveGrouping),
// user values substituted, and, where the locale's decimal separator is not ".", every thousands
// separator removed (also inside parentheses, where the library would take it for a decimal point)
// and every decimal separator of the typed text turned into ".". Under a "." locale this is
// RemoveGrouping and SubstituteUserValues alone.
std::u16string PrepareEngineText(std::u16string_view expression, const UserValueList& list,
                                 char16_t decimal_separator, char16_t thousands_separator);

// What the Enter action makes of the typed text: the text folded (FoldInputText), then split
// (SplitAssignment), and the expression prepared for the library (PrepareEngineText).
struct PreparedCalculation {
  std::u16string name;  // folded; empty when the text assigns nothing
  std::u16string engine_text;
};
PreparedCalculation PrepareCalculation(std::u16string_view typed, const UserValueList& list,
                                       char16_t decimal_separator, char16_t thousands_separator);

}  // namespace nomiku

#endif  // NOMIKU_APP_CORE_CALCULATION_TEXT_H_

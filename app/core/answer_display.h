// What the answer box shows, and what a double-click on it inserts into the expression.
#ifndef NOMIKU_APP_CORE_ANSWER_DISPLAY_H_
#define NOMIKU_APP_CORE_ANSWER_DISPLAY_H_

#include <optional>
#include <string>

namespace nomiku {

// The digit box is usable only while the hexadecimal switch is off.
inline bool IsDigitBoxEnabled(bool hexadecimal) { return !hexadecimal; }

// The answer box text for `last_answer`: hexadecimal groups when `hexadecimal`, otherwise the
// grouped full form for a digit value above 0 and the grouped whole number for 0. Nothing when
// the last calculation failed: the box keeps its "error!!".
std::optional<std::u16string> AnswerDisplayText(double last_answer, bool hexadecimal,
                                                int digit_value, char16_t decimal_separator,
                                                char16_t thousands_separator);

// The text a double-click on the answer inserts: always the general form (FormatInsertedValue,
// so that it reads back as the answer), whatever the box shows; nothing after a failed
// calculation.
std::optional<std::u16string> AnswerInsertionText(double last_answer, char16_t decimal_separator);

// The text Ctrl+Shift+C and "答えをコピー" copy: the answer as a plain number (no grouping, the
// shortest text that reads back as it), or the hexadecimal text while that form is shown;
// nothing after a failed calculation.
std::optional<std::u16string> AnswerCopyText(double last_answer, bool hexadecimal,
                                             char16_t decimal_separator);

// The keys that, typed or pressed first after a successful calculation, continue from its
// answer as a desk calculator does ("108", then "-": "108-").
bool IsContinuationKey(char16_t key);

// The text such a continuation starts with: the answer's shortest text, which reads back as the
// answer itself; nothing after a failed calculation or for an answer that is not finite.
std::optional<std::u16string> ContinuationText(double last_answer, char16_t decimal_separator);

}  // namespace nomiku

#endif  // NOMIKU_APP_CORE_ANSWER_DISPLAY_H_

// What the answer box shows, and what a double-click on it inserts into the expression.
#ifndef NOMIKU_APP_CORE_ANSWER_DISPLAY_H_
#define NOMIKU_APP_CORE_ANSWER_DISPLAY_H_

#include <optional>
#include <string>

#include "app/core/decimal_rounding.h"

namespace nomiku {

// The digit box's range: decimals after the point. 0 to 14 round the answer to that many
// places; 15 and 16 show the full form (15 significant digits).
inline constexpr int kMinDisplayDigits = 0;
inline constexpr int kMaxDisplayDigits = 16;
inline constexpr int kFullFormDisplayDigits = 15;
inline constexpr int kDefaultDisplayDigits = kFullFormDisplayDigits;

// The digit box is usable only while the hexadecimal switch is off (so is the rounding rule).
inline bool IsDigitBoxEnabled(bool hexadecimal) { return !hexadecimal; }

// Whether the digit value rounds the answer (0 to 14).
inline bool DisplayDigitsRound(int digit_value) {
  return digit_value >= kMinDisplayDigits && digit_value < kFullFormDisplayDigits;
}

// The window's answer for the engine's `result`: rounded to the digit value by `rule` when the
// decimal form rounds (RoundDecimals), else the result itself. This is the value that is shown,
// copied, inserted and continued from. A failed calculation's error value stays as it is.
double ShownAnswer(double result, bool hexadecimal, int digit_value, RoundingRule rule);

// The answer box text for `last_answer`: hexadecimal groups when `hexadecimal`, otherwise the
// grouped full form for a digit value of 15 or 16, and for 0 to 14 the value with exactly that
// many decimals, grouped (FormatFixedGrouped). Nothing when the last calculation failed: the
// box keeps its "error!!".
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

/*
 * Turns the engine's result into the number the window keeps, and that number into texts to show,
 * insert, copy or continue from. ShownAnswer comes first; its value is what the text functions
 * take as `last_answer`, so they all agree on the rounding. Each of them tests for the error value
 * before formatting, because it is an ordinary double that would otherwise be printed as an
 * answer.
 */
#include "app/core/answer_display.h"

#include <cmath>
#include <string_view>

#include "app/core/eval_error_value.h"
#include "app/core/number_text.h"

namespace nomiku {

double ShownAnswer(double result, bool hexadecimal, int digit_value, RoundingRule rule) {
  // NaN is not equal to the error value, so it can reach RoundDecimals, which returns it
  // unchanged.
  if (IsEvalError(result) || hexadecimal || !DisplayDigitsRound(digit_value)) return result;
  return RoundDecimals(result, digit_value, rule);
}

std::optional<std::u16string> AnswerDisplayText(double last_answer, bool hexadecimal,
                                                int digit_value, char16_t decimal_separator,
                                                char16_t thousands_separator) {
  if (IsEvalError(last_answer)) return std::nullopt;
  if (hexadecimal) return FormatHexGroups(last_answer);
  if (DisplayDigitsRound(digit_value)) {
    return FormatFixedGrouped(last_answer, digit_value, decimal_separator, thousands_separator);
  }
  return FormatGroupedNumber(last_answer, decimal_separator, thousands_separator);
}

std::optional<std::u16string> AnswerInsertionText(double last_answer, char16_t decimal_separator) {
  if (IsEvalError(last_answer)) return std::nullopt;
  return FormatInsertedValue(last_answer, decimal_separator);
}

std::optional<std::u16string> AnswerCopyText(double last_answer, bool hexadecimal,
                                             char16_t decimal_separator) {
  if (IsEvalError(last_answer)) return std::nullopt;
  if (hexadecimal) return FormatHexGroups(last_answer);
  return FormatShortest(last_answer, decimal_separator);
}

bool IsContinuationKey(char16_t key) {
  return std::u16string_view(u"+-*/^!%").find(key) != std::u16string_view::npos;
}

std::optional<std::u16string> ContinuationText(double last_answer, char16_t decimal_separator) {
  // The error value is itself finite, so the isfinite test alone would let it through.
  if (IsEvalError(last_answer) || !std::isfinite(last_answer)) return std::nullopt;
  return FormatShortest(last_answer, decimal_separator);
}

}  // namespace nomiku

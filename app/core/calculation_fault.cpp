/*
 * Builds the status line's sentence and the selection for a text that could not be computed. Both
 * fault functions end in FaultStatusText; a library fault is first mapped from the engine text
 * back to the typed text through the PreparedCalculation. HexRangeStatusText stands apart: it
 * concerns an answer that was computed but has no hexadecimal form.
 */
#include "app/core/calculation_fault.h"

#include <cmath>
#include <string>

#include "app/core/number_text.h"
#include "app/core/user_value_name.h"
#include "engine/include/vexal.h"

namespace nomiku {

std::u16string FaultStatusText(std::u16string_view typed, TypedSpan span,
                               std::u16string_view reason) {
  size_t characters = 0;
  // Counts the characters before the span. For a surrogate pair and one letter before it,
  // span.begin is 3, the count is 2 and the sentence says 3.
  for (size_t i = 0; i < span.begin && i < typed.size(); ++i) {
    const bool second_of_pair = i > 0 && typed[i] >= 0xDC00 && typed[i] <= 0xDFFF &&
                                typed[i - 1] >= 0xD800 && typed[i - 1] <= 0xDBFF;
    if (!second_of_pair) ++characters;
  }
  std::u16string text;
  for (char c : std::to_string(characters + 1)) text.push_back(static_cast<char16_t>(c));
  return text + u"文字目: " + std::u16string(reason);
}

CalculationFault FaultOfReading(std::u16string_view typed, const ReadingFault& fault) {
  return {FaultStatusText(typed, fault.span, fault.reason), fault.span};
}

CalculationFault FaultOfLibrary(std::u16string_view typed, const PreparedCalculation& prepared,
                                int kind, int position, int length,
                                std::u16string_view library_reason) {
  const TypedSpan span = prepared.TypedSpanOf(position, length, typed.size());
  std::u16string reason(library_reason);
  // The bounds test is needed because substr throws for a position beyond the text.
  if (kind == VEXAL_ERROR_UNKNOWN_NAME && position >= 0 &&
      static_cast<size_t>(position) < prepared.engine_text.size()) {
    const std::u16string name =
        prepared.engine_text.substr(static_cast<size_t>(position), static_cast<size_t>(length));
    reason = u"名前 " + name + u" はありません";
    const std::u16string_view meant = BuiltInNameIgnoringCase(name);
    if (!meant.empty()) reason += u" (" + std::u16string(meant) + u" ?)";
  }
  // Comes after the unknown-name step so that the prefix also goes before that sentence.
  if (const Substitution* value = prepared.SubstitutionAt(position)) {
    reason = u"ユーザ定義定数 " + value->name + u" (=" + value->value_text + u") で: " + reason;
  }
  return {FaultStatusText(typed, span, reason), span};
}

std::u16string HexRangeStatusText(double answer, char16_t decimal_separator) {
  if (std::isnan(answer)) return u"16進表示: 答え NAN は数ではありません";
  if (FitsHexGroups(answer)) return u"";
  return u"16進表示: 答え " + FormatGeneral(answer, decimal_separator) +
         u" は符号付き64ビット整数の範囲外です";
}

}  // namespace nomiku

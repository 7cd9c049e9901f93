// What the status line says when a typed text cannot be computed, and what the expression box
// selects for it.
#ifndef NOMIKU_APP_CORE_CALCULATION_FAULT_H_
#define NOMIKU_APP_CORE_CALCULATION_FAULT_H_

#include <string>
#include <string_view>

#include "app/core/expression_reading.h"

namespace nomiku {

struct CalculationFault {
  std::u16string status_text;  // "<N>文字目: <reason>"
  TypedSpan span;              // selected in the expression box
};

// "<N>文字目: <reason>", N the 1-based position in `typed` (counted in characters, a
// surrogate pair as one) of the span's first character.
std::u16string FaultStatusText(std::u16string_view typed, TypedSpan span,
                               std::u16string_view reason);

// A fault the program found while reading the text.
CalculationFault FaultOfReading(std::u16string_view typed, const ReadingFault& fault);

// A fault the expression library reported for `prepared`: its kind, and the position and length
// in the library's text; `library_reason` is its sentence for the kind. An unknown name is named,
// with the built-in name it differs from only in case ("名前 SIN はありません (sin ?)"); a fault
// inside a substituted user value names the value.
CalculationFault FaultOfLibrary(std::u16string_view typed, const PreparedCalculation& prepared,
                                int kind, int position, int length,
                                std::u16string_view library_reason);

// What the status line says when the hexadecimal form cannot show `answer` (outside the signed
// 64-bit range, or not a number); empty when it can.
std::u16string HexRangeStatusText(double answer, char16_t decimal_separator = u'.');

}  // namespace nomiku

#endif  // NOMIKU_APP_CORE_CALCULATION_FAULT_H_

// The number texts the user sees: general, grouped fixed-point and hexadecimal forms.
#ifndef NOMIKU_APP_CORE_NUMBER_TEXT_H_
#define NOMIKU_APP_CORE_NUMBER_TEXT_H_

#include <string>

namespace nomiku {

// 15 significant digits (rounded half up from the double's exact value), trailing zeros
// dropped; fixed form for magnitudes from 0.0001 up to below 1E15, otherwise d.dddE<exp>.
// NaN gives "NAN", infinities "INF" and "-INF", zero "0".
std::u16string FormatGeneral(double value, char16_t decimal_separator = u'.');

// The text a value is written with where it becomes part of an expression (a substituted user
// value, the inserted answer): FormatGeneral, except where those 15 digits lie beyond the
// largest double and would read back as infinity; there the shortest text that reads back as
// the value itself, in the same form ("1.7976931348623157E308").
std::u16string FormatInsertedValue(double value, char16_t decimal_separator = u'.');

// The shortest text that reads back as the same double, in the general form's layout (fixed
// form from 0.0001 up to below 1E15, otherwise d.dddE<exp>): "0.3333333333333333",
// "1.152921504606847E18". Special values as in FormatGeneral.
std::u16string FormatShortest(double value, char16_t decimal_separator = u'.');

// Fixed-point with `decimals` decimals (at most 15 significant digits in all) and the whole
// part grouped by three; FormatGeneral when the rounded magnitude is 1E15 or more. A value that
// rounds to zero is written without a sign. A negative `decimals` counts as 0.
std::u16string FormatFixedGrouped(double value, int decimals, char16_t decimal_separator = u'.',
                                  char16_t thousands_separator = u',');

// The digits of FormatGeneral with grouping added (FormatGeneral itself when it has an "E").
std::u16string FormatGroupedNumber(double value, char16_t decimal_separator = u'.',
                                   char16_t thousands_separator = u',');

// "0x" and the value rounded half up to a signed 64-bit integer in groups of four upper-case
// hexadecimal digits ("0x0001 0000"); at least 4, 8, 12 or 16 digits by magnitude, 16 for
// negative values. NaN and values outside the 64-bit range give "0x8000 0000 0000 0000".
std::u16string FormatHexGroups(double value);

// Whether FormatHexGroups shows `value` itself: it lies within the signed 64-bit range.
bool FitsHexGroups(double value);

}  // namespace nomiku

#endif  // NOMIKU_APP_CORE_NUMBER_TEXT_H_

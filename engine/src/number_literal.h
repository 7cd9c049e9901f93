// Conversion of a number literal's characters to a double.
#ifndef VEXAL_ENGINE_NUMBER_LITERAL_H_
#define VEXAL_ENGINE_NUMBER_LITERAL_H_

#include <cstddef>
#include <cstdint>

namespace vexal {

// Converts the longest prefix of `chars` that is a decimal number (digits, an optional
// fraction, an optional exponent "E" with optional sign); what follows is ignored. No valid
// prefix gives 0. Magnitudes beyond the double range give infinity, tiny ones zero or a
// subnormal. Correctly rounded, independent of locale.
double ConvertDecimalPrefix(const char* chars, size_t length);

// The double nearest `digits` * 10^-fraction_digits, for a literal of at most 19 digits
// (so `digits` < 10^19) and 0 <= fraction_digits <= 19: the usual literal, converted with one
// extended-precision operation. Returns false in the rare case this short path cannot decide
// the rounding; ConvertDecimalPrefix then gives the answer.
bool ConvertShortDecimal(uint64_t digits, int fraction_digits, double& value);

// The double nearest `digits` * 10^(exponent - fraction_digits), for the same literals with a
// decimal exponent of at most four digits. Returns false where this short path cannot decide
// the rounding; ConvertDecimalPrefix then gives the answer.
bool ConvertShortScientific(uint64_t digits, int fraction_digits, int exponent, double& value);

}  // namespace vexal

#endif  // VEXAL_ENGINE_NUMBER_LITERAL_H_

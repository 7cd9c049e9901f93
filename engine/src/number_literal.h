// Conversion of a number literal's characters to a double.
#ifndef VEXAL_ENGINE_NUMBER_LITERAL_H_
#define VEXAL_ENGINE_NUMBER_LITERAL_H_

#include <cstddef>

namespace vexal {

// Converts the longest prefix of `chars` that is a decimal number (digits, an optional
// fraction, an optional exponent "E" with optional sign); what follows is ignored. No valid
// prefix gives 0. Magnitudes beyond the double range give infinity, tiny ones zero or a
// subnormal. Correctly rounded, independent of locale.
double ConvertDecimalPrefix(const char* chars, size_t length);

}  // namespace vexal

#endif  // VEXAL_ENGINE_NUMBER_LITERAL_H_

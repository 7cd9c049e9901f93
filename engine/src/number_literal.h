// Conversion of a number literal's characters to a double.
#ifndef VEXAL_ENGINE_NUMBER_LITERAL_H_
#define VEXAL_ENGINE_NUMBER_LITERAL_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fp_environment.h"
#include "rounding.h"

namespace vexal {

namespace number_literal_detail {

// Exact powers of ten at extended precision (5^27 < 2^64, so all of them are exact).
constexpr long double PowerOfTen(int n) {
  long double p = 1.0L;
  for (int i = 0; i < n; ++i) p *= 10.0L;
  return p;
}
inline constexpr long double kPowersOfTen[20] = {
    PowerOfTen(0),  PowerOfTen(1),  PowerOfTen(2),  PowerOfTen(3),  PowerOfTen(4),
    PowerOfTen(5),  PowerOfTen(6),  PowerOfTen(7),  PowerOfTen(8),  PowerOfTen(9),
    PowerOfTen(10), PowerOfTen(11), PowerOfTen(12), PowerOfTen(13), PowerOfTen(14),
    PowerOfTen(15), PowerOfTen(16), PowerOfTen(17), PowerOfTen(18), PowerOfTen(19)};

#if defined(__x86_64__)
inline constexpr double kDoublePowersOfTen[20] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,
                                                  1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13,
                                                  1e14, 1e15, 1e16, 1e17, 1e18, 1e19};
#endif

}  // namespace number_literal_detail

// Converts the longest prefix of `chars` that is a decimal number (digits, an optional
// fraction, an optional exponent "E" with optional sign); what follows is ignored. No valid
// prefix gives 0. Magnitudes beyond the double range give infinity, tiny ones zero or a
// subnormal. Correctly rounded, independent of locale.
double ConvertDecimalPrefix(const char* chars, size_t length);

// The double nearest `digits` * 10^(exponent - fraction_digits), for the same literals with a
// decimal exponent of at most four digits. Returns false where this short path cannot decide
// the rounding; ConvertDecimalPrefix then gives the answer.
bool ConvertShortScientific(uint64_t digits, int fraction_digits, int exponent, double& value);

// The double nearest `digits` * 10^-fraction_digits, for a literal of at most 19 digits
// (so `digits` < 10^19) and 0 <= fraction_digits <= 19: the usual literal, converted with one
// extended-precision operation. Returns false in the rare case this short path cannot decide
// the rounding; ConvertDecimalPrefix then gives the answer. Inline: it converts almost every
// literal.
//
// One extended-precision division gives the quotient rounded once to 64 bits; the rounding to
// double is then exact unless that result lies precisely halfway between two doubles, the
// rare case left to ConvertDecimalPrefix.
inline bool ConvertShortDecimal(uint64_t digits, int fraction_digits, double& value) {
  if (fraction_digits == 0 && digits <= (uint64_t{1} << 53)) {
    value = static_cast<double>(digits);  // exact
    return true;
  }
#if defined(__x86_64__)
  // Doubles are computed by the SSE unit here, without extended precision: when the digits and
  // the power of ten are both exact doubles, one division rounds the quotient correctly, just
  // as the extended-precision path below does (under the same rounding in both units).
  if (digits <= (uint64_t{1} << 53) && FpEnvironment::RoundsToNearest()) {
    value =
        static_cast<double>(digits) / number_literal_detail::kDoublePowersOfTen[fraction_digits];
    return true;
  }
#endif
  long double x = static_cast<long double>(digits);  // exact: 64-bit significand
  if (fraction_digits > 0) x /= number_literal_detail::kPowersOfTen[fraction_digits];
  if (fraction_digits != 0 || digits >= (uint64_t{1} << 53)) {
    // The extended format keeps its 64-bit significand in the first eight bytes and the
    // biased exponent in the next two, on both targets.
    uint64_t significand;
    uint16_t biased_exponent;
    std::memcpy(&significand, &x, sizeof significand);
    std::memcpy(&biased_exponent, reinterpret_cast<const char*>(&x) + 8, sizeof biased_exponent);
    int exponent = (biased_exponent & 0x7FFF) - 16383;
    if (x != 0.0L && (exponent < -1022 || exponent > 1023)) return false;
    if ((significand & 0x7FF) == 0x400) return false;
  }
  value = RoundToDouble(x);
  return true;
}

}  // namespace vexal

#endif  // VEXAL_ENGINE_NUMBER_LITERAL_H_

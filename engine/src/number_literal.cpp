#include "number_literal.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <system_error>

#include "fp_environment.h"
#include "rounding.h"

namespace vexal {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Exact powers of ten at extended precision (5^27 < 2^64, so all of them are exact).
constexpr long double PowerOfTen(int n) {
  long double p = 1.0L;
  for (int i = 0; i < n; ++i) p *= 10.0L;
  return p;
}
constexpr long double kPowersOfTen[20] = {
    PowerOfTen(0),  PowerOfTen(1),  PowerOfTen(2),  PowerOfTen(3),  PowerOfTen(4),
    PowerOfTen(5),  PowerOfTen(6),  PowerOfTen(7),  PowerOfTen(8),  PowerOfTen(9),
    PowerOfTen(10), PowerOfTen(11), PowerOfTen(12), PowerOfTen(13), PowerOfTen(14),
    PowerOfTen(15), PowerOfTen(16), PowerOfTen(17), PowerOfTen(18), PowerOfTen(19)};

#if defined(__x86_64__)
constexpr double kDoublePowersOfTen[20] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,
                                           1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13,
                                           1e14, 1e15, 1e16, 1e17, 1e18, 1e19};
#endif

}  // namespace

// One extended-precision division gives the quotient rounded once to 64 bits; the rounding to
// double is then exact unless that result lies precisely halfway between two doubles, the
// rare case left to ConvertDecimalPrefix.
bool ConvertShortDecimal(uint64_t digits, int fraction_digits, double& value) {
  if (fraction_digits == 0 && digits <= (uint64_t{1} << 53)) {
    value = static_cast<double>(digits);  // exact
    return true;
  }
#if defined(__x86_64__)
  // Doubles are computed by the SSE unit here, without extended precision: when the digits and
  // the power of ten are both exact doubles, one division rounds the quotient correctly, just
  // as the extended-precision path below does (under the same rounding in both units).
  if (digits <= (uint64_t{1} << 53) && FpEnvironment::RoundsToNearest()) {
    value = static_cast<double>(digits) / kDoublePowersOfTen[fraction_digits];
    return true;
  }
#endif
  long double x = static_cast<long double>(digits);  // exact: 64-bit significand
  if (fraction_digits > 0) x /= kPowersOfTen[fraction_digits];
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

bool ConvertShortScientific(uint64_t digits, int fraction_digits, int exponent, double& value) {
#if defined(__x86_64__)
  // Digits and power of ten both exact doubles: one multiplication or division, rounded once by
  // the SSE unit, gives the nearest double, as the full conversion does.
  const int power = exponent - fraction_digits;
  if (digits <= (uint64_t{1} << 53) && power >= -19 && power <= 19 &&
      FpEnvironment::RoundsToNearest()) {
    value = power >= 0 ? static_cast<double>(digits) * kDoublePowersOfTen[power]
                       : static_cast<double>(digits) / kDoublePowersOfTen[-power];
    return true;
  }
#else
  (void)digits;
  (void)fraction_digits;
  (void)exponent;
  (void)value;
#endif
  return false;
}

double ConvertDecimalPrefix(const char* chars, size_t length) {
  size_t i = 0;
  size_t mantissa_digits = 0;
  // Decimal position of the first significant digit, relative to the decimal point.
  long long leading_position = 0;
  bool seen_significant = false;
  long long integer_digits = 0;
  while (i < length && IsDigit(chars[i])) {
    if (chars[i] != '0' && !seen_significant) seen_significant = true;
    if (seen_significant) ++integer_digits;
    ++mantissa_digits;
    ++i;
  }
  long long fraction_zeros = 0;
  if (i < length && chars[i] == '.') {
    ++i;
    while (i < length && IsDigit(chars[i])) {
      if (!seen_significant) {
        if (chars[i] != '0') {
          seen_significant = true;
        } else {
          ++fraction_zeros;
        }
      }
      ++mantissa_digits;
      ++i;
    }
  }
  if (mantissa_digits == 0) return 0.0;
  leading_position = integer_digits > 0 ? integer_digits : -fraction_zeros;
  size_t prefix_end = i;
  long long exponent = 0;
  if (i < length && chars[i] == 'E') {
    size_t j = i + 1;
    bool negative = false;
    if (j < length && (chars[j] == '+' || chars[j] == '-')) {
      negative = chars[j] == '-';
      ++j;
    }
    if (j < length && IsDigit(chars[j])) {
      while (j < length && IsDigit(chars[j])) {
        if (exponent < 1000000000) exponent = exponent * 10 + (chars[j] - '0');
        ++j;
      }
      if (negative) exponent = -exponent;
      prefix_end = j;
    }
  }
  if (!seen_significant) return 0.0;

  double value = 0.0;
  auto [end, error] = std::from_chars(chars, chars + prefix_end, value, std::chars_format::general);
  (void)end;
  if (error == std::errc::result_out_of_range) {
    // Magnitude of the number is 10^(leading_position + exponent - 1) or a little more.
    return leading_position + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  }
  if (error != std::errc()) return 0.0;
  return value;
}

}  // namespace vexal

/*
 * Turns a number literal into a double by two routes. The short one works on digits already
 * gathered by the reader and relies on the rounding mode recorded when the evaluation began; where
 * it returns false, the reader passes the characters to the full one. That scans the prefix for
 * its end and magnitude, and leaves the digits themselves to std::from_chars.
 */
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

}  // namespace

bool ConvertShortScientific(uint64_t digits, int fraction_digits, int exponent, double& value) {
#if defined(__x86_64__)
  // Digits and power of ten both exact doubles: one multiplication or division, rounded once by
  // the SSE unit, gives the nearest double, as the full conversion does.
  const int power = exponent - fraction_digits;
  // The bound of 19 also keeps the index inside the 20-entry table. For 1.5E3, digits 15 and power
  // 3 - 1 = 2 give 15 * 100 = 1500.
  if (digits <= (uint64_t{1} << 53) && power >= -19 && power <= 19 &&
      FpEnvironment::RoundsToNearest()) {
    value = power >= 0
                ? static_cast<double>(digits) * number_literal_detail::kDoublePowersOfTen[power]
                : static_cast<double>(digits) / number_literal_detail::kDoublePowersOfTen[-power];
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
  // 123.4 gives 3 and 0.00123 gives -2.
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
        // Growth stops at ten digits, so a very long exponent cannot overflow.
        if (exponent < 1000000000) exponent = exponent * 10 + (chars[j] - '0');
        ++j;
      }
      if (negative) exponent = -exponent;
      // Moved only once an exponent digit is found: "2E+" converts as 2.
      prefix_end = j;
    }
  }
  // Zero stays zero whatever its exponent, as in 0E999.
  if (!seen_significant) return 0.0;

  double value = 0.0;
  auto [end, error] = std::from_chars(chars, chars + prefix_end, value, std::chars_format::general);
  (void)end;
  // from_chars leaves value unchanged here, so the scan decides: 0.001E400 gives -2 + 400 > 0,
  // hence infinity, and 1E-400 gives 0.
  if (error == std::errc::result_out_of_range) {
    // Magnitude of the number is 10^(leading_position + exponent - 1) or a little more.
    return leading_position + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  }
  if (error != std::errc()) return 0.0;
  return value;
}

}  // namespace vexal

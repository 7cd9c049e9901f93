// The exact decimal digits of a double and their rounding, for the number texts.
#ifndef NOMIKU_APP_CORE_EXACT_DECIMAL_H_
#define NOMIKU_APP_CORE_EXACT_DECIMAL_H_

#include <string>

namespace nomiku {

// A non-negative decimal number digits[0].digits[1..] x 10^exponent. Empty digits mean zero;
// otherwise the first digit is not 0 and there are no trailing zeros.
struct DecimalDigits {
  std::string digits;
  int exponent = 0;
};

// Every digit of a finite double's magnitude (a double has at most 767 significant digits).
DecimalDigits ExactDecimal(double value);

// Keeps `significant` digits (0 or fewer are allowed: the number then rounds to zero or to a
// single 1 one place above its first digit), rounding half up on the first dropped digit.
DecimalDigits RoundHalfUp(const DecimalDigits& number, int significant);

}  // namespace nomiku

#endif  // NOMIKU_APP_CORE_EXACT_DECIMAL_H_

// An integer written in decimal digits, as UTF-16 text.
#ifndef NOMIKU_COMMON_TEXT_DECIMAL_TEXT_H_
#define NOMIKU_COMMON_TEXT_DECIMAL_TEXT_H_

#include <concepts>
#include <string>

namespace nomiku {

// The value's decimal digits, with a "-" before a negative one; no grouping, no leading zeros.
template <std::integral T>
std::u16string DecimalText(T value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

}  // namespace nomiku

#endif  // NOMIKU_COMMON_TEXT_DECIMAL_TEXT_H_

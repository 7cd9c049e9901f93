/*
 * Expands a double into its exact decimal digits with integer arithmetic alone, and rounds such
 * digits. ExactDecimal takes mantissa and power of two from the bits, multiplies the power into a
 * big integer and reads off its digits, while the position of the point is kept only in the
 * exponent. Rounding therefore sees true ties and not artefacts of an earlier rounding.
 */
#include "app/core/exact_decimal.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace nomiku {

namespace {

// An unsigned integer in base 10^9 limbs, least significant first.
class BigDecimal {
 public:
  explicit BigDecimal(std::uint64_t value) {
    // Zero still gets one limb, which ToString needs for its back().
    do {
      limbs_.push_back(static_cast<std::uint32_t>(value % kBase));
      value /= kBase;
    } while (value != 0);
  }

  void MultiplyBy(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : limbs_) {
      const std::uint64_t product = std::uint64_t{limb} * factor + carry;
      limb = static_cast<std::uint32_t>(product % kBase);
      carry = product / kBase;
    }
    while (carry != 0) {
      limbs_.push_back(static_cast<std::uint32_t>(carry % kBase));
      carry /= kBase;
    }
  }

  // `chunk` must keep base^chunk within 32 bits: 2^29 = 536870912 and 5^13 = 1220703125 both fit.
  void MultiplyByPower(std::uint32_t base, int count, int chunk) {
    std::uint32_t chunk_factor = 1;
    for (int i = 0; i < chunk; ++i) chunk_factor *= base;
    for (; count >= chunk; count -= chunk) MultiplyBy(chunk_factor);
    for (; count > 0; --count) MultiplyBy(base);
  }

  std::string ToString() const {
    std::string text = std::to_string(limbs_.back());
    char buffer[16];
    for (size_t i = limbs_.size() - 1; i-- > 0;) {
      // Lower limbs need their leading zeros: 10^9 + 5 is limb 1, then "000000005".
      std::snprintf(buffer, sizeof buffer, "%09u", static_cast<unsigned>(limbs_[i]));
      text += buffer;
    }
    return text;
  }

 private:
  static constexpr std::uint32_t kBase = 1000000000;
  std::vector<std::uint32_t> limbs_;
};

void StripTrailingZeros(DecimalDigits& number) {
  while (!number.digits.empty() && number.digits.back() == '0') number.digits.pop_back();
  if (number.digits.empty()) number.exponent = 0;
}

}  // namespace

DecimalDigits ExactDecimal(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
  int binary_exponent;
  if (biased == 0) {
    binary_exponent = -1074;  // subnormal
  } else {
    mantissa |= std::uint64_t{1} << 52;
    // The exponent bias 1023 plus the 52 fraction bits, since the mantissa is taken as an integer.
    binary_exponent = biased - 1075;
  }
  DecimalDigits result;
  if (mantissa == 0) return result;
  // Fewer factors of two mean less multiplying: 0.5 becomes 1 * 2^-1, then digits "5" with
  // exponent 0 - 1 = -1.
  while ((mantissa & 1) == 0) {
    mantissa >>= 1;
    ++binary_exponent;
  }
  BigDecimal number(mantissa);
  if (binary_exponent >= 0) {
    number.MultiplyByPower(2, binary_exponent, 29);
    result.digits = number.ToString();
    result.exponent = static_cast<int>(result.digits.size()) - 1;
  } else {
    // m * 2^-k = m * 5^k / 10^k
    number.MultiplyByPower(5, -binary_exponent, 13);
    result.digits = number.ToString();
    result.exponent = static_cast<int>(result.digits.size()) - 1 + binary_exponent;
  }
  StripTrailingZeros(result);
  return result;
}

DecimalDigits RoundHalfUp(const DecimalDigits& number, int significant) {
  const int length = static_cast<int>(number.digits.size());
  if (significant >= length) return number;
  DecimalDigits result;
  if (significant < 0) return result;  // the first dropped digit is a leading zero
  const bool round_up = number.digits[significant] >= '5';
  result.digits = number.digits.substr(0, significant);
  result.exponent = number.exponent;
  if (round_up) {
    int i = significant - 1;
    while (i >= 0 && result.digits[i] == '9') result.digits[i--] = '0';
    if (i >= 0) {
      ++result.digits[i];
    } else {
      // The carry ran through all kept digits: 999 to two digits becomes "00", then "100" with the
      // exponent raised, stripped to "1". With no kept digits, 0.5 becomes 1.
      result.digits.insert(result.digits.begin(), '1');
      ++result.exponent;
    }
  }
  StripTrailingZeros(result);
  return result;
}

}  // namespace nomiku

// FormatGeneral against a reference built on the standard library's exact decimal conversion.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "app/core/number_text.h"
#include "common/text/wide_text.h"

namespace nomiku {
namespace {

// The general form computed from all digits of std::to_chars (a double has at most 767
// significant digits, so 800 digits after the point are exact).
std::string ReferenceGeneral(double value) {
  char buffer[1024];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                    std::chars_format::scientific, 800);
  const std::string text(buffer, result.ptr);
  const size_t e = text.find('e');
  std::string digits = text.substr(0, 1) + text.substr(2, e - 2);
  int exponent = std::stoi(text.substr(e + 1));
  // Half up at 15 significant digits.
  const bool up = digits[15] >= '5';
  digits.resize(15);
  if (up) {
    int i = 14;
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
    if (i < 0) {
      digits.insert(digits.begin(), '1');
      digits.pop_back();
      ++exponent;
    } else {
      ++digits[i];
    }
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  std::string out = value < 0 ? "-" : "";
  if (exponent >= 15 || exponent < -4) {
    out += digits.substr(0, 1);
    if (digits.size() > 1) out += "." + digits.substr(1);
    return out + "E" + std::to_string(exponent);
  }
  if (exponent < 0) return out + "0." + std::string(-exponent - 1, '0') + digits;
  const size_t whole = static_cast<size_t>(exponent) + 1;
  if (digits.size() <= whole) return out + digits + std::string(whole - digits.size(), '0');
  return out + digits.substr(0, whole) + "." + digits.substr(whole);
}

void ExpectMatchesReference(double value) {
  if (!std::isfinite(value) || value == 0) return;
  ASSERT_EQ(ToUtf8(FormatGeneral(value)), ReferenceGeneral(value))
      << "bits " << std::hex << std::bit_cast<std::uint64_t>(value);
}

TEST(FormatGeneralPropertyTest, AgreesWithExactDecimalReference) {
  std::mt19937_64 random(20240601);
  for (int i = 0; i < 20000; ++i) {
    // Any bit pattern: every exponent, subnormals included.
    ExpectMatchesReference(std::bit_cast<double>(random()));
    // Magnitudes around the switch between fixed and scientific form.
    const double scale = std::uniform_real_distribution<double>(-6, 17)(random);
    ExpectMatchesReference(std::pow(10.0, scale) * ((random() & 1) ? 1 : -1));
    // Whole numbers of 16 digits: many are exact ties at the fifteenth digit.
    const auto whole = static_cast<double>(1000000000000000 + random() % 8000000000000000);
    ExpectMatchesReference(whole);
    // Halves and quarters near the fifteenth digit, also exact ties.
    ExpectMatchesReference(static_cast<double>(random() % 1000000000000000) + 0.5);
    ExpectMatchesReference((static_cast<double>(random() % 100000000000000) + 0.25) / 1024);
  }
}

}  // namespace
}  // namespace nomiku

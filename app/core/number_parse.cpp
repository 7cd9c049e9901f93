#include "app/core/number_parse.h"

#include <charconv>
#include <limits>
#include <string>
#include <system_error>

namespace nomiku {

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

std::optional<double> ParseNumberText(std::u16string_view text, char16_t decimal_separator) {
  if (text == u"NAN") return std::numeric_limits<double>::quiet_NaN();
  if (text == u"INF") return std::numeric_limits<double>::infinity();
  if (text == u"-INF") return -std::numeric_limits<double>::infinity();

  // Rebuild the text in the form from_chars reads ("." as the point, no "+"), checking it.
  std::string ascii;
  size_t i = 0;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
    if (text[i] == u'-') ascii.push_back('-');
    ++i;
  }
  size_t mantissa_digits = 0;
  bool seen_point = false;
  // The decimal exponent of the first non-zero digit, before the exponent part is added.
  long long leading_exponent = 0;
  bool seen_nonzero = false;
  for (; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (IsDigit(c)) {
      ascii.push_back(static_cast<char>(c));
      ++mantissa_digits;
      if (!seen_nonzero && c != u'0') {
        seen_nonzero = true;
        if (seen_point) --leading_exponent;
      } else if (seen_point && !seen_nonzero) {
        --leading_exponent;
      } else if (!seen_point && seen_nonzero) {
        ++leading_exponent;
      }
    } else if (!seen_point && (c == decimal_separator || c == u'.' || c == u',')) {
      ascii.push_back('.');
      seen_point = true;
    } else {
      break;
    }
  }
  if (mantissa_digits == 0) return std::nullopt;
  if (i < text.size() && (text[i] == u'E' || text[i] == u'e')) {
    ascii.push_back('e');
    ++i;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
      ascii.push_back(static_cast<char>(text[i]));
      ++i;
    }
    const bool negative_exponent = text[i - 1] == u'-';
    size_t exponent_digits = 0;
    long long exponent = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i, ++exponent_digits) {
      ascii.push_back(static_cast<char>(text[i]));
      if (exponent < 100000) exponent = exponent * 10 + (text[i] - u'0');
    }
    if (exponent_digits == 0) return std::nullopt;
    leading_exponent += negative_exponent ? -exponent : exponent;
  }
  if (i != text.size()) return std::nullopt;

  double value = 0;
  const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
  if (end != ascii.data() + ascii.size()) return std::nullopt;
  if (error == std::errc::result_out_of_range && seen_nonzero && leading_exponent > 0) {
    // Fifteen digits of a value near the top of the range can lie above the largest double
    // (1.79769313486232E308): such a text stands for the largest double of its sign.
    const double largest = std::numeric_limits<double>::max();
    return ascii[0] == '-' ? -largest : largest;
  }
  if (error != std::errc()) return std::nullopt;
  return value;
}

}  // namespace nomiku

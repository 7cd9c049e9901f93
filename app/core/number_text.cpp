/*
 * Writes doubles as text in decimal and hexadecimal forms. The decimal forms settle NaN and the
 * infinities first, then hold the magnitude as DecimalDigits, a row of digits with the decimal
 * exponent of the first one, which LayOutGeneral or the digit loops of FormatFixedGrouped turn
 * into text. FormatGroupedNumber runs FormatGeneral to learn how many decimals it needs and then
 * calls FormatFixedGrouped. The hexadecimal form goes through a signed 64-bit integer instead.
 */
#include "app/core/number_text.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>

#include "app/core/exact_decimal.h"

namespace nomiku {

namespace {

// Also the decimal exponent from which the general form changes to "E" and the grouped form hands
// over to FormatGeneral.
constexpr int kSignificantDigits = 15;

const char16_t* SpecialText(double value) {
  if (std::isnan(value)) return u"NAN";
  if (std::isinf(value)) return value > 0 ? u"INF" : u"-INF";
  return nullptr;
}

void AppendAscii(std::u16string& out, std::string_view text) {
  out.append(text.begin(), text.end());
}

// The digit of `number` at the decimal position 10^position, '0' outside its digits.
char DigitAt(const DecimalDigits& number, int position) {
  // The exponent is the position of digits[0]. For 125 (digits "125", exponent 2), position 1
  // gives index 1, "2", and position -1 gives index 3, past the digits, so '0'.
  const int index = number.exponent - position;
  if (index < 0 || index >= static_cast<int>(number.digits.size())) return '0';
  return number.digits[index];
}

void AppendGrouped(std::u16string& out, std::string_view whole, char16_t thousands_separator) {
  for (size_t i = 0; i < whole.size(); ++i) {
    // A separator goes where the digits left are a multiple of three: in "1234567" before i = 1
    // (six left) and i = 4 (three left).
    if (i > 0 && (whole.size() - i) % 3 == 0) out.push_back(thousands_separator);
    out.push_back(static_cast<char16_t>(whole[i]));
  }
}

// The general form's layout of non-zero digits: fixed form for exponents from -4 to 14,
// otherwise d.dddE<exp>.
std::u16string LayOutGeneral(bool negative, const DecimalDigits& number,
                             char16_t decimal_separator) {
  const std::string& d = number.digits;
  const int x = number.exponent;
  std::u16string out;
  if (negative) out.push_back(u'-');
  if (x >= kSignificantDigits || x < -4) {
    out.push_back(static_cast<char16_t>(d[0]));
    if (d.size() > 1) {
      out.push_back(decimal_separator);
      AppendAscii(out, std::string_view(d).substr(1));
    }
    out.push_back(u'E');
    AppendAscii(out, std::to_string(x));
  } else if (x < 0) {
    out.push_back(u'0');
    out.push_back(decimal_separator);
    // With digits "125" and exponent -3 this adds two zeros after the point, giving 0.00125.
    out.append(static_cast<size_t>(-x - 1), u'0');
    AppendAscii(out, d);
  } else {
    const size_t whole = static_cast<size_t>(x) + 1;
    AppendAscii(out, std::string_view(d).substr(0, std::min(whole, d.size())));
    if (d.size() < whole) out.append(whole - d.size(), u'0');
    if (d.size() > whole) {
      out.push_back(decimal_separator);
      AppendAscii(out, std::string_view(d).substr(whole));
    }
  }
  return out;
}

}  // namespace

std::u16string FormatGeneral(double value, char16_t decimal_separator) {
  if (const char16_t* special = SpecialText(value)) return special;
  // Negative zero compares equal too, so it gets no sign. LayOutGeneral needs at least one digit.
  if (value == 0) return u"0";
  const DecimalDigits number = RoundHalfUp(ExactDecimal(value), kSignificantDigits);
  return LayOutGeneral(value < 0, number, decimal_separator);
}

std::u16string FormatFixedGrouped(double value, int decimals, char16_t decimal_separator,
                                  char16_t thousands_separator) {
  if (const char16_t* special = SpecialText(value)) return special;
  decimals = std::max(decimals, 0);
  DecimalDigits number;
  if (value != 0) {
    const DecimalDigits exact = ExactDecimal(value);
    // Digits down to 10^-decimals, but never more than 15 significant ones.
    const long long wanted = static_cast<long long>(exact.exponent) + 1 + decimals;
    const int significant = static_cast<int>(std::min<long long>(wanted, kSignificantDigits));
    number = RoundHalfUp(exact, significant);
  }
  const bool zero = number.digits.empty();
  // Tested after rounding, which can carry into a new digit: 999999999999999.9 becomes 1E15 at 15
  // digits.
  if (!zero && number.exponent >= kSignificantDigits) {
    return FormatGeneral(value, decimal_separator);
  }
  std::u16string out;
  if (value < 0 && !zero) out.push_back(u'-');
  std::string whole;
  for (int position = std::max(number.exponent, 0); position >= 0; --position) {
    whole.push_back(zero ? '0' : DigitAt(number, position));
  }
  AppendGrouped(out, whole, thousands_separator);
  if (decimals > 0) {
    out.push_back(decimal_separator);
    for (int position = -1; position >= -decimals; --position) {
      out.push_back(static_cast<char16_t>(zero ? '0' : DigitAt(number, position)));
    }
  }
  return out;
}

std::u16string FormatGroupedNumber(double value, char16_t decimal_separator,
                                   char16_t thousands_separator) {
  const std::u16string general = FormatGeneral(value, decimal_separator);
  // "1234.5" has one decimal, so the result is "1,234.5". "NAN" and "INF" hold no "E" and go on to
  // FormatFixedGrouped, which returns them unchanged.
  if (general.find(u'E') != std::u16string::npos) return general;
  const size_t separator = general.find(decimal_separator);
  const int decimals =
      separator == std::u16string::npos ? 0 : static_cast<int>(general.size() - separator - 1);
  return FormatFixedGrouped(value, decimals, decimal_separator, thousands_separator);
}

bool FitsHexGroups(double value) {
  constexpr double kTwoTo63 = 9223372036854775808.0;
  // The upper bound is strict because 2^63 is one more than the largest int64_t, while -2^63
  // itself fits.
  return value < kTwoTo63 && value >= -kTwoTo63;  // false for NaN
}

std::u16string FormatHexGroups(double value) {
  std::int64_t n = std::numeric_limits<std::int64_t>::min();
  if (FitsHexGroups(value)) {
    // floor(value + 0.5) without the rounding error of the addition: floor and the fraction
    // below it are both exact in double arithmetic.
    const double whole = std::floor(value);
    n = static_cast<std::int64_t>(whole);
    // Halves go up, so -2.5 has floor -3, fraction 0.5 and result -2. The increment cannot
    // overflow, since doubles with a fraction lie far below 2^63.
    if (value - whole >= 0.5) ++n;
  }
  // Negative for a negative n, which then keeps width 4, but its set top bit yields all 16 digits
  // below. Every length is thus a multiple of four, as grouping from the left requires.
  const auto high = static_cast<std::int32_t>(static_cast<std::uint64_t>(n) >> 32);
  int width = 4;
  if (high > 0xFFFF) {
    width = 16;
  } else if (high > 0) {
    width = 12;
  } else if (n > 0xFFFF) {
    width = 8;
  }
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  std::string digits;
  // Zero yields no digits here; the padding below makes it "0000".
  for (auto bits = static_cast<std::uint64_t>(n); bits != 0; bits >>= 4) {
    digits.insert(digits.begin(), kHexDigits[bits & 0xF]);
  }
  if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), '0');
  std::u16string out = u"0x";
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && i % 4 == 0) out.push_back(u' ');
    out.push_back(static_cast<char16_t>(digits[i]));
  }
  return out;
}

std::u16string FormatShortest(double value, char16_t decimal_separator) {
  if (const char16_t* special = SpecialText(value)) return special;
  if (value == 0) return u"0";
  // The shortest digits the standard library finds, e.g. "3.333333333333333e-01".
  char buffer[40];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                     std::chars_format::scientific);
  const std::string_view scientific(buffer, static_cast<size_t>(written.ptr - buffer));
  const size_t e = scientific.find('e');
  DecimalDigits number;
  for (char c : scientific.substr(0, e)) {
    if (c != '.') number.digits.push_back(c);
  }
  while (number.digits.size() > 1 && number.digits.back() == '0') number.digits.pop_back();
  // from_chars accepts "-" but no "+", so a plus is skipped. For 0.05, "5e-02" gives digits "5"
  // and exponent -2.
  const size_t exponent_start = e + (scientific[e + 1] == '+' ? 2 : 1);
  std::from_chars(scientific.data() + exponent_start, scientific.data() + scientific.size(),
                  number.exponent);
  return LayOutGeneral(value < 0, number, decimal_separator);
}

std::u16string FormatInsertedValue(double value, char16_t decimal_separator) {
  std::u16string text = FormatGeneral(value, decimal_separator);
  // Only the top of the range can round up past the largest double.
  if (!std::isfinite(value) || std::fabs(value) < 1e308) return text;
  std::string ascii;
  for (char16_t c : text) ascii.push_back(c == decimal_separator ? '.' : static_cast<char>(c));
  double back = 0;
  const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), back);
  // When the 15 digits exceed the largest double, from_chars reports an error and leaves `back` at
  // 0, so the error code has to be tested too.
  if (error == std::errc() && std::isfinite(back)) return text;
  // The shortest digits that read back as the value, e.g. "1.7976931348623157e+308".
  char shortest[40];
  const auto written =
      std::to_chars(shortest, shortest + sizeof shortest, value, std::chars_format::scientific);
  text.clear();
  for (const char* p = shortest; p != written.ptr; ++p) {
    if (*p == '.') {
      text.push_back(decimal_separator);
    } else if (*p == 'e') {
      text.push_back(u'E');
      if (p[1] == '+') ++p;
    } else {
      text.push_back(static_cast<char16_t>(*p));
    }
  }
  return text;
}

}  // namespace nomiku

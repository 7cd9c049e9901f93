// Reading of a number literal from the expression text.
#ifndef VEXAL_ENGINE_NUMBER_READER_H_
#define VEXAL_ENGINE_NUMBER_READER_H_

#include <cstddef>

#include <cstdint>

#include "arena.h"
#include "number_literal.h"

namespace vexal {

// Reads the number literal that starts at text[pos] (a digit or "."), up to `end` at most, and
// advances `pos` past it; `magnitude` receives its value. Returns false for a second "." before
// the exponent marker (the evaluation fails), and, when `arena` is null, for a literal too long
// to be converted without it.
bool ReadNumberLiteralInFull(const char16_t* text, size_t& pos, size_t end, Arena* arena,
                             double& magnitude);

// The same, with the usual literal read inline: digits with at most one point, followed by
// none of the characters that would extend it. Anything else is read in full, from the start.
inline bool ReadNumberLiteral(const char16_t* text, size_t& pos, size_t end, Arena* arena,
                              double& magnitude) {
  size_t p = pos;
  uint64_t digits = 0;
  while (p < end && text[p] >= u'0' && text[p] <= u'9') {
    digits = digits * 10 + (text[p] - u'0');
    ++p;
  }
  int digit_count = static_cast<int>(p - pos);
  int fraction_digits = 0;
  if (p < end && text[p] == u'.') {
    const size_t fraction_start = ++p;
    while (p < end && text[p] >= u'0' && text[p] <= u'9') {
      digits = digits * 10 + (text[p] - u'0');
      ++p;
    }
    fraction_digits = static_cast<int>(p - fraction_start);
    digit_count += fraction_digits;
  }
  const char16_t next = p < end ? text[p] : u'\0';
  auto is_number_char = [&](size_t i) {
    return i < end && ((text[i] >= u'0' && text[i] <= u'9') || text[i] == u'.');
  };
  // An exponent marker counts only before a digit or a point, or a sign and one of them;
  // otherwise the literal ends before it.
  const bool marker =
      (next == u'e' || next == u'E' || next == u'd' || next == u'D') &&
      (is_number_char(p + 1) ||
       (p + 1 < end && (text[p + 1] == u'+' || text[p + 1] == u'-') && is_number_char(p + 2)));
  if (marker && digit_count > 0 && digit_count <= 19) {
    // An exponent of one to four digits, with or without its sign, that ends the literal.
    size_t q = p + 1;
    bool negative = false;
    if (q < end && (text[q] == u'+' || text[q] == u'-')) negative = text[q++] == u'-';
    const size_t exponent_start = q;
    int exponent = 0;
    while (q < end && q - exponent_start < 5 && text[q] >= u'0' && text[q] <= u'9') {
      exponent = exponent * 10 + (text[q] - u'0');
      ++q;
    }
    const size_t exponent_digits = q - exponent_start;
    const char16_t after = q < end ? text[q] : u'\0';
    if (exponent_digits >= 1 && exponent_digits <= 4 && after != u'.' &&
        !(after >= u'0' && after <= u'9') &&
        ConvertShortScientific(digits, fraction_digits, negative ? -exponent : exponent,
                               magnitude)) {
      pos = q;
      return true;
    }
    return ReadNumberLiteralInFull(text, pos, end, arena, magnitude);
  }
  if (next != u'.' && !marker && digit_count > 0 && digit_count <= 19) {
    if (fraction_digits == 0 && digits <= (uint64_t{1} << 53)) {
      magnitude = static_cast<double>(digits);  // exact
      pos = p;
      return true;
    }
    if (ConvertShortDecimal(digits, fraction_digits, magnitude)) {
      pos = p;
      return true;
    }
  }
  return ReadNumberLiteralInFull(text, pos, end, arena, magnitude);
}

}  // namespace vexal

#endif  // VEXAL_ENGINE_NUMBER_READER_H_

#include "number_reader.h"

#include <cstdint>

#include "eval_error.h"
#include "fp_environment.h"
#include "number_literal.h"

namespace vexal {

namespace {

bool IsNumberChar(char16_t c) { return (c >= u'0' && c <= u'9') || c == u'.'; }

}  // namespace

bool ReadNumberLiteralInFull(const char16_t* text, size_t& pos, size_t end, Arena* arena,
                             double& magnitude) {
  auto peek = [&](size_t ahead) { return pos + ahead < end ? text[pos + ahead] : u'\0'; };
  // First find where the literal ends; most literals are plain digits with at most one point.
  const size_t begin = pos;
  bool marker_taken = false;
  bool exponent_sign_taken = false;
  bool digit_since_marker = false;
  bool point_taken = false;
  // Before any exponent marker: the digits as an integer and how many follow the point.
  uint64_t digits = 0;
  int digit_count = 0;
  int fraction_digits = 0;
  // The exponent's digits up to the first "." after the marker, which ends the convertible
  // prefix (the value is used only for exponents of at most four digits).
  int exponent = 0;
  int exponent_digits = 0;
  bool exponent_negative = false;
  bool exponent_ended = false;
  while (pos < end) {
    char16_t c = text[pos];
    if (IsNumberChar(c)) {
      if (c == u'.' && !marker_taken) {
        if (point_taken) return false;
        point_taken = true;
      } else if (!marker_taken) {
        digits = digits * 10 + (c - u'0');  // wraps beyond 19 digits, then unused
        ++digit_count;
        fraction_digits += point_taken;
      }
      if (marker_taken) {
        if (c == u'.') {
          exponent_ended = true;
        } else if (!exponent_ended) {
          if (exponent_digits < 4) exponent = exponent * 10 + (c - u'0');
          ++exponent_digits;
        }
        digit_since_marker = true;
      }
    } else if (!marker_taken && (c == u'e' || c == u'E' || c == u'd' || c == u'D') &&
               (IsNumberChar(peek(1)) ||
                ((peek(1) == u'+' || peek(1) == u'-') && IsNumberChar(peek(2))))) {
      marker_taken = true;
    } else if ((c == u'+' || c == u'-') && marker_taken && !exponent_sign_taken &&
               !digit_since_marker) {
      exponent_sign_taken = true;
      exponent_negative = c == u'-';
    } else {
      break;
    }
    ++pos;
  }
  if (!marker_taken && digit_count > 0 && digit_count <= 19 &&
      ConvertShortDecimal(digits, fraction_digits, magnitude)) {
    return true;
  }
  if (marker_taken && exponent_digits > 0 && exponent_digits <= 4 && digit_count > 0 &&
      digit_count <= 19 &&
      ConvertShortScientific(digits, fraction_digits, exponent_negative ? -exponent : exponent,
                             magnitude)) {
    return true;
  }
  // The literal's characters, the exponent marker written as "E".
  const size_t length = pos - begin;
  char small[64];
  char* buffer = small;
  if (length > sizeof(small)) {
    if (arena == nullptr) return false;
    buffer = arena->AllocateArray<char>(length);
  }
  for (size_t i = 0; i < length; ++i) {
    char16_t c = text[begin + i];
    buffer[i] = (c == u'e' || c == u'd' || c == u'D') ? 'E' : static_cast<char>(c);
  }
  // The conversion may raise flags that mean nothing (a literal beyond the double range is no
  // error). The arithmetic done before it, while the text is read, may have raised ones that
  // do: those end the evaluation now, as they would once the whole text is folded.
  if (FpEnvironment::ErrorRaised()) RaiseEvalError(VEXAL_ERROR_OVERFLOW);
  magnitude = ConvertDecimalPrefix(buffer, length);
  FpEnvironment::ClearFlags();
  return true;
}

}  // namespace vexal

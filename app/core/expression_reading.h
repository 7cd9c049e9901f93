// How the Enter action reads the typed text: what the expression library is given, where each
// of its characters was typed, and the faults the program finds itself.
#ifndef NOMIKU_APP_CORE_EXPRESSION_READING_H_
#define NOMIKU_APP_CORE_EXPRESSION_READING_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/user_value_list.h"

namespace nomiku {

// Units [begin, end) of the typed text (UTF-16 units, as the expression box counts them).
struct TypedSpan {
  size_t begin = 0;
  size_t end = 0;
  bool operator==(const TypedSpan&) const = default;
};

// A text the program itself refuses, with the reason the status line gives.
struct ReadingFault {
  std::u16string reason;
  TypedSpan span;
};

// A user-defined value written into the library's text in place of its name.
struct Substitution {
  size_t engine_begin = 0;  // the value's text "(...)" in the library's text
  size_t engine_end = 0;
  std::u16string name;        // the entry's name
  std::u16string value_text;  // the text written for its value
};

struct PreparedCalculation {
  std::u16string name;  // the assigned name, folded; empty when the text assigns nothing
  TypedSpan name_span;
  // When set, nothing is to be computed and nothing stored.
  std::optional<ReadingFault> fault;
  // The library's text, and for each of its units the typed units it was read from.
  std::u16string engine_text;
  std::vector<TypedSpan> spans;
  std::vector<Substitution> substitutions;

  // The typed units that the library's units [position, position + length) were read from; an
  // empty span at `typed_size` for a position outside the text (nothing there was typed).
  TypedSpan TypedSpanOf(int position, int length, size_t typed_size) const;
  // The substitution whose text holds the library's unit `position`, if any.
  const Substitution* SubstitutionAt(int position) const;
};

// Reads the typed text under a locale with these separators. Nothing is guessed:
// - input-method forms fold to ASCII (FoldInputText); "ー" is a minus sign only directly before
//   a digit and not after a letter; "¥", "￥" and "\" before a number and "円" after one go;
//   "△" and "▲" before a number are a minus sign;
// - "0x" and hexadecimal digits, alone or in blank-separated groups of four as the answer box
//   writes them, are the number they show (16 digits with the top bit set: negative);
// - the thousands separator, or a run of blanks, groups digits only in a well-formed number
//   (one to three digits, then groups of exactly three up to the decimal separator or the
//   number's end); any other thousands separator is a fault; other blanks stay for the library,
//   which refuses two numbers with only blanks between them;
// - the locale's decimal separator becomes ".", the only one the library reads;
// - the name before the first "=" must be a usable name (UserValueNameFault);
// - each name of a usable entry of `list`, delimited on both sides, matched without regard to
//   case and width, becomes "(" + the shortest text of its value + ")".
PreparedCalculation PrepareCalculation(std::u16string_view typed, const UserValueList& list,
                                       char16_t decimal_separator, char16_t thousands_separator);

}  // namespace nomiku

#endif  // NOMIKU_APP_CORE_EXPRESSION_READING_H_

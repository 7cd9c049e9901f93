// What a diagnosing reading of the general reader needs and gathers: the reading's options
// (strict, degrees) and where each token stands in the text, so that a failure found later,
// when the tokens are folded, still tells its place.
#ifndef VEXAL_ENGINE_DIAGNOSIS_H_
#define VEXAL_ENGINE_DIAGNOSIS_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "eval_error.h"

namespace vexal {

// A range of the text: its first code unit and how many it covers.
struct Span {
  int32_t position = -1;
  int32_t length = 0;
};

class Diagnosis {
 public:
  Diagnosis(bool strict, bool degrees) : strict(strict), degrees(degrees) { Reset(); }

  // Records a span; returns its row (never 0, the row of no span).
  int32_t Record(size_t position, size_t length) {
    rows_.push_back(
        Row{Span{static_cast<int32_t>(position), static_cast<int32_t>(length)}, Span{}});
    return static_cast<int32_t>(rows_.size() - 1);
  }
  Span At(int32_t row) const { return IsRow(row) ? rows_[row].span : Span{}; }
  // The opener of the call recorded at `row`: its bracket, bar, name or postfix operator.
  void RecordOpener(int32_t row, size_t position, size_t length) {
    if (IsRow(row)) {
      rows_[row].opener = Span{static_cast<int32_t>(position), static_cast<int32_t>(length)};
    }
  }
  Span OpenerAt(int32_t row) const { return IsRow(row) ? rows_[row].opener : Span{}; }
  // Forgets what a reading gathered, for a reading afresh.
  void Reset() {
    rows_.assign(1, Row{});
    last_literal_end = SIZE_MAX;
    fold_failure = EvalError{VEXAL_OK};
  }

  // Nothing is skipped or guessed: every character the reading would skip fails, and so do two
  // number literals with only blanks between them and a literal whose tail the conversion drops.
  const bool strict;
  // sin, cos and tan take degrees; asin, acos and atan give degrees.
  const bool degrees;
  // Where the number literal read last ends (strict reading).
  size_t last_literal_end = SIZE_MAX;
  // The first failure of a fold done while the text is still being read (a piece of a long
  // list): kept, and raised only once the whole text has read well, so that a fault of
  // reading further on comes first, as in a short text.
  EvalError fold_failure{VEXAL_OK};

 private:
  // A token's span and, for a call, its opener (none for other tokens).
  struct Row {
    Span span;
    Span opener;
  };
  bool IsRow(int32_t row) const { return row > 0 && static_cast<size_t>(row) < rows_.size(); }

  std::vector<Row> rows_;
};

}  // namespace vexal

#endif  // VEXAL_ENGINE_DIAGNOSIS_H_

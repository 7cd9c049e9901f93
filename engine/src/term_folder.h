// Folds normalised token lists straight into their value.
//
// A normalised list is a sum of terms separated by "+"; each term is a product of its
// juxtaposed operands, and an operand followed by "^" takes the power chain after it as its
// exponent (chains group to the right). The fold keeps the order of operations of a term
// a·b^c·f(x)·d exactly: v = a, v = b^c × v, v = f(x) × v, v = d × v, each product rounded once to
// double; and for terms t1 + t2 + t3: s = t1, s = t2 + s, s = t3 + s. Function arguments and
// exponents are folded first, each as a list of its own.
#ifndef VEXAL_ENGINE_TERM_FOLDER_H_
#define VEXAL_ENGINE_TERM_FOLDER_H_

#include <cstdint>

#include "fold_arithmetic.h"
#include "rounding.h"
#include "token.h"

namespace vexal {

class TermFolder {
 public:
  // A diagnosing fold (`diagnosing`) reads the floating-point status after each operation, so
  // that an overflow or invalid operation fails at once, at the operation whose result raised
  // it: a call or power, or the product or sum of the factors and terms folded so far.
  explicit TermFolder(Nesting& nesting, bool diagnosing = false)
      : nesting_(nesting), diagnosing_(diagnosing) {}

  // Folds `count` further tokens of the same list. A list may be given in pieces, provided
  // that no piece ends inside a power chain.
  void Add(const Token* tokens, int32_t count);

  // Folds `count` further tokens of the same list as they were read, before normalisation,
  // where they are only numbers joined by "+", "-" and "*" (a checked piece that ends with a
  // number): the same as Add on their normalised form.
  void AddPlain(const Token* tokens, int32_t count);

  // The value of the whole list: the sum of its terms. A list without a term fails.
  double Finish();

 private:
  // Add and AddPlain, for a fold that diagnoses or one that does not (which then does nothing
  // but fold).
  template <bool kDiagnosing>
  void AddTokens(const Token* tokens, int32_t count);
  template <bool kDiagnosing>
  void AddPlainTokens(const Token* tokens, int32_t count);
  // Closes the current term, if it has a factor.
  template <bool kDiagnosing>
  void CloseTerm();
  // Before an operand: a "+" read since the last one closes the term it ended.
  template <bool kDiagnosing>
  void StartFactor();
  // Adds a factor that reaches from the token recorded at row `first` to the one at row `last`;
  // `computed` says whether it is a call's or a power's result, which may have raised a flag of
  // its own.
  template <bool kDiagnosing>
  void AddFactor(double value, int32_t first, int32_t last, bool computed) {
    if constexpr (kDiagnosing) {
      AddFactorDiagnosing(value, first, last, computed);
    } else {
      fold_.AddFactor(value);
    }
  }
  [[gnu::noinline]] void AddFactorDiagnosing(double value, int32_t first, int32_t last,
                                             bool computed);
  [[gnu::noinline]] void CloseTermDiagnosing();

  Nesting& nesting_;
  ListFold fold_;
  bool new_term_ = true;
  const bool diagnosing_;
  // A diagnosing fold: where the list and its current term begin and where the term ends (rows
  // of the diagnosis's spans, 0 for none).
  int32_t list_first_ = 0;
  int32_t term_first_ = 0;
  int32_t term_last_ = 0;
};

// The value of a whole normalised list, counted as one level of nesting.
double FoldTokens(const Token* tokens, int32_t count, Nesting& nesting, bool diagnosing = false);

// The value of a folded argument: +0.0 plus its constant (a -0 becomes +0).
inline double SumTerms(double constant) {
  // Adding +0 changes only a zero (whose sign then follows the rounding direction); any other
  // double, infinities and quiet NaNs included, comes back exactly as it was.
  if (constant != 0.0) return constant;
  return RoundToDouble(0.0L + constant);
}

}  // namespace vexal

#endif  // VEXAL_ENGINE_TERM_FOLDER_H_

// Terms and factors: the sum-of-products structure that the evaluator reduces.
#ifndef VEXAL_REFERENCE_TERM_H_
#define VEXAL_REFERENCE_TERM_H_

#include <cstdint>

#include "reference_arena.h"
#include "reference_token.h"

namespace vexal::reference {

inline constexpr char16_t TermKind = u'e';
inline constexpr char16_t FacConstant = u'r';
inline constexpr char16_t FacCall = u'F';

struct Term;
struct Factor;
using TermList = ArenaList<Term>;
using FactorList = ArenaList<Factor>;

struct Term {
  char16_t kind;
  FactorList factors;
};

struct Factor {
  char16_t kind;
  TermList exponentTerms;  // empty when the factor has no power
  int32_t funcIndex;       // call: row of the function table
  double value;            // constant: the value, sign included
  TermList argTerms;       // call: the argument, the sum of its terms
  int32_t sign;            // call: +1 or -1, applied to the function's result
};

// Reads `count` normalised tokens into a new term list. Juxtaposed operands are factors of
// one term; "+" starts a new term; "^" chains group to the right.
TermList BuildTerms(Arena& arena, const Token* tokens, int32_t count, int& nesting);

// Folds a term list to its value: powers and products into the first factor of each term,
// then the terms into the first term. The order of operations fixes the rounding.
double ReduceTerms(const TermList& list, int& nesting);

// The value of a reduced argument list: +0.0 plus its constant (a -0 becomes +0).
double SumTerms(double constant);

// Applies a call factor's function to its reduced argument, with the call's sign.
double ApplyFunction(const Factor& factor, int& nesting);

}  // namespace vexal::reference

#endif  // VEXAL_REFERENCE_TERM_H_

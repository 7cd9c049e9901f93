/*
 * Folds the term tree to one double by mutual recursion: ReduceTerms sums products and calls
 * itself for exponents and, through ApplyFunction, for call arguments. The nesting count is passed
 * by reference through the whole recursion.
 */
#include "builtin_tables.h"
#include "eval_error.h"
#include "reference_term.h"
#include "rounding.h"

namespace vexal::reference {

double SumTerms(double constant) { return RoundToDouble(0.0L + constant); }

double ApplyFunction(const Factor& factor, int& nesting) {
  double x = SumTerms(ReduceTerms(factor.argTerms, nesting));
  double result = kFunctionTable[factor.funcIndex].routine(x);
  return factor.sign < 0 ? -result : result;
}

double ReduceTerms(const TermList& list, int& nesting) {
  NestingGuard guard(nesting);
  if (list.Empty()) RaiseEvalError(1);  // every list the builder makes has a term
  double sum = 0.0;
  for (int32_t t = 0; t < list.count; ++t) {
    const FactorList& factors = list[t].factors;
    double product = 0.0;
    for (int32_t f = 0; f < factors.count; ++f) {
      const Factor& factor = factors[f];
      double value = factor.kind == FacCall ? ApplyFunction(factor, nesting) : factor.value;
      if (!factor.exponentTerms.Empty()) {
        value = Power(value, ReduceTerms(factor.exponentTerms, nesting));
      }
      // Each product is formed in long double and rounded at once, so 2*3*4 rounds at 6 and again
      // at 24; regrouping could change the last bits.
      product = f == 0 ? value : RoundToDouble(static_cast<long double>(value) * product);
    }
    sum = t == 0 ? product : RoundToDouble(static_cast<long double>(product) + sum);
  }
  return sum;
}

}  // namespace vexal::reference

#include "reference_pipeline.h"

#include "eval_error.h"
#include "fp_environment.h"
#include "reference_term.h"
#include "reference_token.h"
#include "rounding.h"

namespace vexal::reference {

namespace {

double EvaluateExpression(Arena& arena, const char16_t* text) {
  int nesting = 0;
  TokenList tokens = TokenizeExpression(arena, text, nesting);
  TermList terms = BuildTerms(arena, tokens.data, tokens.count, nesting);
  double value = SumTerms(ReduceTerms(terms, nesting));
  // Overflow, invalid operations and division by zero anywhere in the arithmetic.
  if (FpEnvironment::ErrorRaised()) RaiseEvalError(1);
  return value;
}

}  // namespace

double EvaluateText(const char16_t* text, double errorValue) noexcept {
  if (text == nullptr) return errorValue;
  FpEnvironment environment;
  try {
    alignas(16) unsigned char initial_block[16384];
    Arena arena(initial_block, sizeof(initial_block));
    double value = EvaluateExpression(arena, text);
    environment.RestoreCaller();
    return value;
  } catch (...) {
    // EvalError, or storage that could not be obtained.
    FpEnvironment::InstallDefault();
    return errorValue;
  }
}

}  // namespace vexal::reference

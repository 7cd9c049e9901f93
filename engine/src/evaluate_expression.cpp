#include "evaluate_expression.h"

#include "direct_reader.h"
#include "eval_error.h"
#include "fp_environment.h"
#include "rounding.h"
#include "term_folder.h"
#include "token.h"

namespace vexal {

namespace {

double EvaluateExpression(Arena& arena, const char16_t* text) {
  double folded;
  if (!ReadAndFoldDirectly(text, folded)) {
    // The general reader starts afresh; what the direct pass computed leaves no flags behind.
    FpEnvironment::ClearFlags();
    int nesting = 0;
    folded = ReadAndFoldExpression(arena, text, nesting);
  }
  return SumTerms(folded);
}

}  // namespace

double EvaluateText(const char16_t* text, double errorValue) noexcept {
  if (text == nullptr) return errorValue;
  FpEnvironment environment;
  try {
    alignas(16) unsigned char initial_block[16384];
    Arena arena(initial_block, sizeof(initial_block));
    double value = EvaluateExpression(arena, text);
    // Overflow, invalid operations and division by zero anywhere in the arithmetic fail too.
    if (environment.RestoreCallerUnlessRaised()) return value;
    FpEnvironment::InstallDefault();
    return errorValue;
  } catch (...) {
    // EvalError, or storage that could not be obtained.
    FpEnvironment::InstallDefault();
    return errorValue;
  }
}

}  // namespace vexal

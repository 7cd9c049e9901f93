#include "evaluate_expression.h"

#include "direct_reader.h"
#include "eval_error.h"
#include "fp_environment.h"
#include "rounding.h"
#include "term_folder.h"
#include "token.h"

namespace vexal {

namespace {

// The general reader, with its arena: the stack block is set up only for the texts that need
// it (a large frame costs a probe of each of its pages on Windows).
[[gnu::noinline]] double ReadAndFoldInGeneral(const char16_t* text) {
  // The general reader starts afresh; what the direct pass computed leaves no flags behind.
  FpEnvironment::ClearFlags();
  alignas(16) unsigned char initial_block[16384];
  Arena arena(initial_block, sizeof(initial_block));
  Nesting nesting;
  return ReadAndFoldExpression(arena, text, nesting);
}

// One evaluation in the environment set up by the caller: false when it fails by an error of
// its own (the flags are looked at afterwards).
bool TryEvaluate(const char16_t* text, double& value) noexcept {
  try {
    double folded;
    switch (ReadAndFoldDirectly(text, folded)) {
      case DirectOutcome::kValue:
        break;
      case DirectOutcome::kFailure:
        return false;
      case DirectOutcome::kNeedsGeneralReader:
        folded = ReadAndFoldInGeneral(text);
        break;
    }
    value = SumTerms(folded);
    return true;
  } catch (...) {
    // EvalError, or storage that could not be obtained.
    return false;
  }
}

}  // namespace

double EvaluateText(const char16_t* text, double errorValue) noexcept {
  if (text == nullptr) return errorValue;
  FpEnvironment environment(FpEnvironment::kEntryFlagsUnread);
  double value;
  // Overflow, invalid operations and division by zero anywhere in the arithmetic fail too.
  if (TryEvaluate(text, value) && environment.RestoreCallerUnlessRaised()) return value;
  // The failure may come from x87 error flags the caller left set: the second evaluation
  // starts with every flag cleared, and its outcome is the one of a fresh start.
  FpEnvironment::ClearFlagsForRetry();
  if (TryEvaluate(text, value) && environment.RestoreCallerUnlessRaised()) return value;
  FpEnvironment::InstallDefault();
  return errorValue;
}

}  // namespace vexal

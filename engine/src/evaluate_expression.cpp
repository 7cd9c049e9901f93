#include "evaluate_expression.h"

#include <new>

#include "diagnosis.h"
#include "direct_reader.h"
#include "eval_error.h"
#include "fp_environment.h"
#include "rounding.h"
#include "term_folder.h"
#include "token.h"

namespace vexal {

namespace {

// The general reader, with its arena: the stack block is set up only for the texts that need
// it (a large frame costs a probe of each of its pages on Windows). A diagnosing reading passes
// its diagnosis.
[[gnu::noinline]] double ReadAndFoldInGeneral(const char16_t* text,
                                              Diagnosis* diagnosis = nullptr) {
  // The general reader starts afresh; what the direct pass computed leaves no flags behind.
  FpEnvironment::ClearFlags();
  alignas(16) unsigned char initial_block[16384];
  Arena arena(initial_block, sizeof(initial_block));
  Nesting nesting;
  return ReadAndFoldExpression(arena, text, nesting, diagnosis);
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

// The evaluation of VexalEvalW: false when it fails.
[[gnu::always_inline]] inline bool Evaluate(const char16_t* text, double& value) noexcept {
  FpEnvironment environment(FpEnvironment::kEntryFlagsUnread);
  // Overflow, invalid operations and division by zero anywhere in the arithmetic fail too.
  if (TryEvaluate(text, value) && environment.RestoreCallerUnlessRaised()) return true;
  // The failure may come from x87 error flags the caller left set: the second evaluation
  // starts with every flag cleared, and its outcome is the one of a fresh start.
  FpEnvironment::ClearFlagsForRetry();
  if (TryEvaluate(text, value) && environment.RestoreCallerUnlessRaised()) return true;
  FpEnvironment::InstallDefault();
  return false;
}

// One diagnosing reading by the general reader: false when it fails by an error of its own,
// which `error` then describes.
bool TryDiagnosing(const char16_t* text, Diagnosis& diagnosis, double& value,
                   EvalError& error) noexcept {
  diagnosis.Reset();
  error = EvalError{VEXAL_OK};
  try {
    value = SumTerms(ReadAndFoldInGeneral(text, &diagnosis));
    return true;
  } catch (const EvalError& e) {
    error = e;
  } catch (...) {
    error = EvalError{VEXAL_ERROR_NO_STORAGE};  // storage that could not be obtained
  }
  return false;
}

// The evaluation with a diagnosis: false when it fails, and `error` then says how. One reading
// decides: the general reader clears the flags as it starts, so that those the caller left set
// play no part (Evaluate reads again for them only after a direct pass).
bool EvaluateDiagnosing(const char16_t* text, Diagnosis& diagnosis, double& value,
                        EvalError& error) noexcept {
  FpEnvironment environment(FpEnvironment::kEntryFlagsUnread);
  if (TryDiagnosing(text, diagnosis, value, error) && environment.RestoreCallerUnlessRaised()) {
    return true;
  }
  FpEnvironment::InstallDefault();
  // No failure of its own: the arithmetic raised an overflow or an invalid operation.
  if (error.code == VEXAL_OK) error.code = VEXAL_ERROR_OVERFLOW;
  return false;
}

size_t LengthOf(const char16_t* text) {
  size_t length = 0;
  while (text[length] != u'\0') ++length;
  return length;
}

void Report(VexalDiagnostic* diagnostic, int kind, int position, int length) {
  if (diagnostic == nullptr) return;
  diagnostic->kind = kind;
  diagnostic->position = position;
  diagnostic->length = length;
}

// Fills in the diagnostic of a failure: its own place, the opener or the place of the tokens it
// names, or, for a failure that no single operation shows, the whole text.
void ReportFailure(VexalDiagnostic* diagnostic, const EvalError& error, const Diagnosis& diagnosis,
                   const char16_t* text) {
  if (diagnostic == nullptr) return;
  int32_t position = error.position;
  int32_t length = error.length;
  if (position < 0 && error.at_opener) {
    const Span opener = diagnosis.OpenerAt(error.span);
    position = opener.position;
    length = opener.length;
  }
  if (position < 0 && error.span != 0) {
    const Span first = diagnosis.At(error.span);
    const Span last = diagnosis.At(error.span_end != 0 ? error.span_end : error.span);
    if (first.position >= 0 && last.position >= first.position) {
      position = first.position;
      length = last.position + last.length - first.position;
    }
  }
  const bool has_place = error.code != VEXAL_ERROR_EMPTY && error.code != VEXAL_ERROR_NO_STORAGE &&
                         error.code != VEXAL_ERROR_BAD_CALL;
  if (position < 0 && has_place) {
    const size_t whole = LengthOf(text);
    if (whole > 0 && whole <= INT32_MAX) {
      position = 0;
      length = static_cast<int32_t>(whole);
    }
  }
  if (position < 0 || length < 1) {
    position = -1;
    length = 0;
  }
  Report(diagnostic, error.code, position, length);
}

}  // namespace

double EvaluateText(const char16_t* text, double errorValue) noexcept {
  if (text == nullptr) return errorValue;
  double value;
  return Evaluate(text, value) ? value : errorValue;
}

double EvaluateTextDiagnosed(const char16_t* text, double errorValue, unsigned flags,
                             VexalDiagnostic* diagnostic) noexcept {
  constexpr unsigned kKnownFlags = VEXAL_STRICT | VEXAL_DEGREES;
  if (text == nullptr || (flags & ~kKnownFlags) != 0) {
    Report(diagnostic, VEXAL_ERROR_BAD_CALL, -1, 0);
    return errorValue;
  }
  double value;
  if (flags == 0) {
    // The reading of VexalEvalW; only a failure takes the diagnosing reading after it.
    if (Evaluate(text, value)) {
      Report(diagnostic, VEXAL_OK, -1, 0);
      return value;
    }
    if (diagnostic == nullptr) return errorValue;
  }
  try {
    Diagnosis diagnosis((flags & VEXAL_STRICT) != 0, (flags & VEXAL_DEGREES) != 0);
    EvalError error{VEXAL_OK};
    const bool succeeded = EvaluateDiagnosing(text, diagnosis, value, error);
    if (succeeded && flags != 0) {
      Report(diagnostic, VEXAL_OK, -1, 0);
      return value;
    }
    if (succeeded) {
      // The general reader is the judge of every text, so this does not happen; the evaluation
      // has failed all the same, and leaves the setting of a failure.
      FpEnvironment::InstallDefault();
      error.code = VEXAL_ERROR_OVERFLOW;
    }
    ReportFailure(diagnostic, error, diagnosis, text);
  } catch (...) {  // storage for the diagnosis could not be obtained
    FpEnvironment::InstallDefault();
    Report(diagnostic, VEXAL_ERROR_NO_STORAGE, -1, 0);
  }
  return errorValue;
}

}  // namespace vexal

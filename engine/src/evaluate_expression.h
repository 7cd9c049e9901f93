// One complete evaluation, as the entry points run it.
#ifndef VEXAL_ENGINE_EVALUATE_EXPRESSION_H_
#define VEXAL_ENGINE_EVALUATE_EXPRESSION_H_

#include <string>

#include "vexal.h"

namespace vexal {

// Evaluates a NUL-terminated UTF-16 text; returns errorValue on any failure. Never throws.
double EvaluateText(const char16_t* text, double errorValue) noexcept;

// The evaluation of VexalEvalExW: with flags 0 the one of EvaluateText, and on a failure a
// diagnosing reading by the general reader; with VEXAL_STRICT or VEXAL_DEGREES the diagnosing
// reading alone. Fills in `diagnostic` when it is not null. Never throws.
double EvaluateTextDiagnosed(const char16_t* text, double errorValue, unsigned flags,
                             VexalDiagnostic* diagnostic) noexcept;

// Converts a NUL-terminated text in the system's ANSI code page to UTF-16. Returns false when
// the conversion yields no character (empty text or a failed conversion).
bool AnsiToUtf16(const char* text, std::u16string& out);

}  // namespace vexal

#endif  // VEXAL_ENGINE_EVALUATE_EXPRESSION_H_

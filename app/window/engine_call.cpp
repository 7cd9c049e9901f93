/*
 * Runs one prepared expression through the library and turns its diagnostic into a fault that
 * points into the typed text. The plain entry point is the fallback: it reports a failure through
 * the result alone, so `fault` stays empty.
 */
#include "app/window/engine_call.h"

#include <windows.h>

#include <string>

#include "app/core/eval_error_value.h"
#include "app/window/fpu_control_guard.h"
#include "common/text/wide_text.h"

namespace nomiku {

namespace {

// The library's sentences are asked for in Japanese, the language of the window.
constexpr int kJapanese = LANG_JAPANESE;

std::u16string ErrorText(const VexalEntryPoints& vexal, int kind) {
  if (!vexal.error_text) return u"";
  const VexalWideChar* text = vexal.error_text(kind, kJapanese);
  return text ? std::u16string(reinterpret_cast<const char16_t*>(text)) : std::u16string();
}

}  // namespace

double EvaluatePrepared(const VexalEntryPoints& vexal, std::u16string_view typed,
                        const PreparedCalculation& prepared, unsigned mode_flags,
                        std::optional<CalculationFault>& fault) {
  fault.reset();
  const auto* text = reinterpret_cast<const VexalWideChar*>(WidePtr(prepared.engine_text));
  VexalDiagnostic diagnostic{};
  double result = 0;
  {
    // The guard covers just this block: the early return computes its result before the guard is
    // destroyed, and the fault's text is fetched after it has gone.
    FpuControlGuard keep_program_fpu_setting;
    if (!vexal.evaluate_ex) return vexal.evaluate(text, kEvalErrorValue);
    result = vexal.evaluate_ex(text, kEvalErrorValue, VEXAL_STRICT | mode_flags, &diagnostic);
  }
  if (diagnostic.kind != VEXAL_OK) {
    fault = FaultOfLibrary(typed, prepared, diagnostic.kind, diagnostic.position, diagnostic.length,
                           ErrorText(vexal, diagnostic.kind));
  }
  return result;
}

}  // namespace nomiku

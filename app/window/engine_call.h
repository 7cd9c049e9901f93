// One call of the expression library for a prepared calculation.
#ifndef NOMIKU_APP_WINDOW_ENGINE_CALL_H_
#define NOMIKU_APP_WINDOW_ENGINE_CALL_H_

#include <optional>
#include <string_view>

#include "app/core/calculation_fault.h"
#include "app/core/expression_reading.h"
#include "app/window/vexal_entry_points.h"

namespace nomiku {

// Evaluates `prepared` (which holds no fault of its own) with kEvalErrorValue, under the
// program's floating-point setting. With the diagnostic entry point the text is read strictly
// (nothing skipped), with `mode_flags` (VEXAL_DEGREES) besides, and a failure fills `fault` with
// the place in `typed` and the reason; without it, a failure leaves `fault` empty and the mode
// flags are not available. Returns the library's result.
double EvaluatePrepared(const VexalEntryPoints& vexal, std::u16string_view typed,
                        const PreparedCalculation& prepared, unsigned mode_flags,
                        std::optional<CalculationFault>& fault);

}  // namespace nomiku

#endif  // NOMIKU_APP_WINDOW_ENGINE_CALL_H_

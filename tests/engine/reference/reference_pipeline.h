// The engine's earlier evaluation pipeline, kept as the reference that the library's results
// are compared with bit for bit (engine_differential_test.cpp). It changes only where the
// library's reading changes (a "-" inside a power chain negates the rest of the chain).
//
// It reads the whole text into a tree of token lists, normalises them, builds the complete
// term and factor structure and then folds it. It shares the built-in tables, the number
// conversion, the power function and the floating-point control with the library, and has
// its own copies of everything that reads, structures and folds an expression.
#ifndef VEXAL_REFERENCE_PIPELINE_H_
#define VEXAL_REFERENCE_PIPELINE_H_

namespace vexal::reference {

// Evaluates a NUL-terminated UTF-16 text; returns errorValue on any failure. Never throws.
double EvaluateText(const char16_t* text, double errorValue) noexcept;

}  // namespace vexal::reference

#endif  // VEXAL_REFERENCE_PIPELINE_H_

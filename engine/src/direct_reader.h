// A single pass that reads and folds at once, for the texts whose structure it sees directly.
//
// It takes numbers, constants, the operators, signs, brackets, bars, "!" and "%" after an
// operand, functions with their argument (a bracket or one operand) and the powers after it,
// and blanks; a text with any other character (one the general reader ignores, or a non-ASCII
// one) it leaves alone, and on anything else it cannot take (a power written at a function's
// name, malformed input, deep nesting) it gives the text up to the general reader, which then
// starts afresh. What it folds it folds in the general reader's order, so a value or failure
// it reaches is the one the general reader would reach.
#ifndef VEXAL_ENGINE_DIRECT_READER_H_
#define VEXAL_ENGINE_DIRECT_READER_H_

namespace vexal {

enum class DirectOutcome {
  kValue,               // `value` holds the value of the whole text
  kFailure,             // the evaluation fails, as it fails in the general reader
  kNeedsGeneralReader,  // the text is the general reader's
};

// Reads and folds the whole text; a value is the one before the final rounding of SumTerms.
// Reports a failure (where the general reader would fail too) by its result, without passing
// on the failure of RaiseEvalError.
DirectOutcome ReadAndFoldDirectly(const char16_t* text, double& value);

}  // namespace vexal

#endif  // VEXAL_ENGINE_DIRECT_READER_H_

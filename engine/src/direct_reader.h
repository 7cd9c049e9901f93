// A single pass that reads and folds at once, for the texts whose structure it sees directly.
//
// It takes numbers, constants, the operators, signs, brackets, bars, "!" and "%" after an
// operand, functions with their argument (a bracket or one operand) and the powers after it,
// and blanks; a text with any other character (one the general reader ignores, or a non-ASCII
// one) it leaves alone, and on anything else it cannot take (a power written at a function's
// name, malformed input, deep nesting) it gives the text up to the general reader, which then
// starts afresh. What it folds it folds in the general reader's order, so a value it reaches
// is the one the general reader would reach; a failure it meets is left to the general reader.
#ifndef VEXAL_ENGINE_DIRECT_READER_H_
#define VEXAL_ENGINE_DIRECT_READER_H_

namespace vexal {

// Sets `value` to the value of the whole text (before the final rounding of SumTerms) and
// returns true; or returns false when the text needs the general reader, which is also the
// case for every text whose evaluation fails. Never fails itself.
bool ReadAndFoldDirectly(const char16_t* text, double& value);

}  // namespace vexal

#endif  // VEXAL_ENGINE_DIRECT_READER_H_

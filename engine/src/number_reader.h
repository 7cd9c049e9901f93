// Reading of a number literal from the expression text.
#ifndef VEXAL_ENGINE_NUMBER_READER_H_
#define VEXAL_ENGINE_NUMBER_READER_H_

#include <cstddef>

#include "arena.h"

namespace vexal {

// Reads the number literal that starts at text[pos] (a digit or "."), up to `end` at most, and
// advances `pos` past it; `magnitude` receives its value. Returns false for a second "." before
// the exponent marker (the evaluation fails), and, when `arena` is null, for a literal too long
// to be converted without it.
bool ReadNumberLiteral(const char16_t* text, size_t& pos, size_t end, Arena* arena,
                       double& magnitude);

}  // namespace vexal

#endif  // VEXAL_ENGINE_NUMBER_READER_H_

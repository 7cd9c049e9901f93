// The value handed to the expression library to return on failure.
#ifndef NOMIKU_APP_CORE_EVAL_ERROR_VALUE_H_
#define NOMIKU_APP_CORE_EVAL_ERROR_VALUE_H_

#include <bit>
#include <cstdint>

namespace nomiku {

// 9.176871e+123; a result equal to it means that the expression could not be computed.
inline constexpr double kEvalErrorValue = std::bit_cast<double>(std::uint64_t{0x59ABC3A7C0EE5450});

// An ordered comparison: a NaN result is not the error value.
inline bool IsEvalError(double result) { return result == kEvalErrorValue; }

}  // namespace nomiku

#endif  // NOMIKU_APP_CORE_EVAL_ERROR_VALUE_H_

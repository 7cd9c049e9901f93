// The engine's vocabulary: named constants and one-argument functions.
#ifndef VEXAL_ENGINE_BUILTIN_TABLES_H_
#define VEXAL_ENGINE_BUILTIN_TABLES_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "vexal_names.h"

namespace vexal {

struct ConstantEntry {
  std::u16string_view name;
  double value;
};

// Computes the function's result for an argument; fails through RaiseEvalError.
using FunctionRoutine = double (*)(double);

struct FunctionEntry {
  std::u16string_view name;
  FunctionRoutine routine;
};

inline constexpr int32_t IndexNothing = kFunctionNothing;
inline constexpr int32_t IndexReverse = kFunctionReverse;
inline constexpr int32_t IndexFactorial = kFunctionFactorial;
inline constexpr int32_t IndexPercent = kFunctionPercent;
inline constexpr int32_t IndexAbs = kFunctionAbs;

// Rows in the order of kConstantNames and kFunctionNames. After the named rows come those of the
// trigonometric functions in degrees, which no name finds: a reading in degrees gives the calls
// of cos, sin, tan, acos, asin and atan these rows instead (DegreeRow).
inline constexpr int32_t kFunctionRows = kFunctionCount + 6;
extern const ConstantEntry kConstantTable[kConstantCount];
extern const FunctionEntry kFunctionTable[kFunctionRows];

// The row of a function read in degrees: cos to atan (rows 5 to 10, in that order) have rows of
// their own after the named ones; every other function keeps its row.
inline int32_t DegreeRow(int32_t row) {
  static_assert(kFunctionSin == kFunctionCos + 1 && kFunctionTan == kFunctionCos + 2 &&
                kFunctionAcos == kFunctionCos + 3 && kFunctionAsin == kFunctionCos + 4 &&
                kFunctionAtan == kFunctionCos + 5);
  return row >= kFunctionCos && row <= kFunctionAtan ? row - kFunctionCos + kFunctionCount : row;
}

// What a name denotes: a row of the constant table or of the function table, or nothing.
struct NameMatch {
  enum Kind : int32_t { kNone, kConstant, kFunction };
  Kind kind = kNone;
  int32_t row = -1;
};

// Compares the whole name, case-sensitively, with each row's name: constants first, then
// functions; the first match wins.
NameMatch FindName(std::u16string_view name);

// pow(base, exponent) rounded to double, with the engine's failure rules.
double Power(double base, double exponent);

}  // namespace vexal

#endif  // VEXAL_ENGINE_BUILTIN_TABLES_H_

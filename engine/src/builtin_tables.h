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

// Rows in the order of kConstantNames and kFunctionNames.
extern const ConstantEntry kConstantTable[kConstantCount];
extern const FunctionEntry kFunctionTable[kFunctionCount];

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

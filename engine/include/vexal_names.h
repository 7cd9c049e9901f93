// The names Vexal knows: its named constants and its one-argument functions, in the order of
// the library's tables (a function's position here is its row). Every part that names them
// takes them from here: the library's tables, its tests, the guide's check and the keypad.
#ifndef VEXAL_VEXAL_NAMES_H_
#define VEXAL_VEXAL_NAMES_H_

#include <cstddef>
#include <string_view>

namespace vexal {

inline constexpr std::u16string_view kConstantNames[] = {u"pi", u"e", u"deg", u"g", u"T0", u"P0"};

inline constexpr std::u16string_view kFunctionNames[] = {
    u"nothing", u"reverse", u"factorial", u"percent", u"int",  u"cos",  u"sin",
    u"tan",     u"acos",    u"asin",      u"atan",    u"cosh", u"sinh", u"tanh",
    u"sqrt",    u"abs",     u"exp",       u"log",     u"log10"};

inline constexpr size_t kConstantCount = std::size(kConstantNames);
inline constexpr size_t kFunctionCount = std::size(kFunctionNames);

// Rows of the constant table.
enum ConstantRow : int {
  kConstantPi = 0,
  kConstantE = 1,
  kConstantDeg = 2,
  kConstantG = 3,
  kConstantT0 = 4,
  kConstantP0 = 5,
};
static_assert(kConstantCount == kConstantP0 + 1);

// Rows of the function table.
enum FunctionRow : int {
  kFunctionNothing = 0,  // parentheses
  kFunctionReverse = 1,  // division
  kFunctionFactorial = 2,
  kFunctionPercent = 3,
  kFunctionInt = 4,
  kFunctionCos = 5,
  kFunctionSin = 6,
  kFunctionTan = 7,
  kFunctionAcos = 8,
  kFunctionAsin = 9,
  kFunctionAtan = 10,
  kFunctionCosh = 11,
  kFunctionSinh = 12,
  kFunctionTanh = 13,
  kFunctionSqrt = 14,
  kFunctionAbs = 15,  // absolute-value bars
  kFunctionExp = 16,
  kFunctionLog = 17,
  kFunctionLog10 = 18,
};
static_assert(kFunctionCount == kFunctionLog10 + 1);

// The row of a name in `names`, or -1 (exact, case-sensitive comparison).
template <size_t N>
constexpr int RowOfName(const std::u16string_view (&names)[N], std::u16string_view name) {
  for (size_t i = 0; i < N; ++i) {
    if (names[i] == name) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace vexal

#endif  // VEXAL_VEXAL_NAMES_H_

// Elementary functions computed on the x87 unit at extended precision.
//
// Both builds (32-bit Windows and x86-64 Linux) use these same instruction sequences, so the
// library gives bit-identical results on either. Callers round the results to double.
#ifndef VEXAL_ENGINE_X87_MATH_H_
#define VEXAL_ENGINE_X87_MATH_H_

#include <cstdint>

namespace vexal::x87 {

long double Atan2(long double y, long double x);
long double Sqrt(long double x);
// 2^t for finite t of moderate size (|t| < 16000).
long double Exp2(long double t);
// e^x - 1 for finite |x| < 11000, accurate also near 0.
long double ExpM1(long double x);
long double Exp(long double x);  // finite |x| < 11000
// t * log2(x) for x > 0, computed in one step.
long double MulLog2(long double t, long double x);

// x rounded to an integer in the current rounding mode (nearest by default), whatever the
// precision setting. Inline: it sits on the argument reductions' critical path.
inline long double RoundToInteger(long double x) {
  long double r;
  asm("frndint" : "=t"(r) : "0"(x));
  return r;
}

// The value of an x87 integer `whole` (|whole| < 2^31) as an int. A C++ conversion would
// change the control word twice to truncate; `whole` needs no rounding.
inline int32_t IntegerValue(long double whole) {
  int32_t value;
  asm("fistl %0" : "=m"(value) : "t"(whole));
  return value;
}

}  // namespace vexal::x87

#endif  // VEXAL_ENGINE_X87_MATH_H_

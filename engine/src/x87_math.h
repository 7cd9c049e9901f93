// Elementary functions computed on the x87 unit at extended precision.
//
// Both builds (32-bit Windows and x86-64 Linux) use these same instruction sequences, so the
// library gives bit-identical results on either. Callers round the results to double. All are
// inline: a long double argument or result of a call passes through memory.
#ifndef VEXAL_ENGINE_X87_MATH_H_
#define VEXAL_ENGINE_X87_MATH_H_

#include <cstdint>

namespace vexal::x87 {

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

inline long double Atan2(long double y, long double x) {
  long double r;
  // fpatan: st(0) = atan(st(1) / st(0)), popping once.
  asm("fpatan" : "=t"(r) : "0"(x), "u"(y) : "st(1)");
  return r;
}

inline long double Sqrt(long double x) {
  long double r;
  asm("fsqrt" : "=t"(r) : "0"(x));
  return r;
}

// t * log2(x) for x > 0, computed in one step.
inline long double MulLog2(long double t, long double x) {
  long double r;
  // fyl2x: st(0) = st(1) * log2(st(0)), popping once.
  asm("fyl2x" : "=t"(r) : "0"(x), "u"(t) : "st(1)");
  return r;
}

namespace detail {

inline long double LoadLog2OfE() {
  long double r;
  asm("fldl2e" : "=t"(r));
  return r;
}

// 2^f - 1 for |f| <= 1.
inline long double Exp2M1Small(long double f) {
  long double r;
  asm("f2xm1" : "=t"(r) : "0"(f));
  return r;
}

// x * 2^trunc(n).
inline long double Scale(long double x, long double n) {
  long double r;
  asm("fscale" : "=t"(r) : "0"(x), "u"(n));
  return r;
}

}  // namespace detail

// 2^t for finite t of moderate size (|t| < 16000).
inline long double Exp2(long double t) {
  long double whole = RoundToInteger(t);
  long double fraction = t - whole;  // |fraction| <= 0.5
  return detail::Scale(detail::Exp2M1Small(fraction) + 1.0L, whole);
}

// e^x for finite |x| < 11000.
inline long double Exp(long double x) { return Exp2(x * detail::LoadLog2OfE()); }

// e^x - 1 for finite |x| < 11000, accurate also near 0.
inline long double ExpM1(long double x) {
  long double t = x * detail::LoadLog2OfE();
  if (t > -1.0L && t < 1.0L) return detail::Exp2M1Small(t);
  return Exp2(t) - 1.0L;
}

}  // namespace vexal::x87

#endif  // VEXAL_ENGINE_X87_MATH_H_

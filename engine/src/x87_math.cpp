/*
 * Wraps x87 instructions as extended-precision functions; the exponentials convert to base 2, then
 * split the exponent into a whole part for fscale and a fraction for f2xm1.
 */
#include "x87_math.h"

namespace vexal::x87 {

namespace {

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
  // fscale leaves n on the stack, so unlike fpatan and fyl2x it needs no "st(1)" clobber.
  asm("fscale" : "=t"(r) : "0"(x), "u"(n));
  return r;
}

}  // namespace

long double Atan2(long double y, long double x) {
  long double r;
  // fpatan: st(0) = atan(st(1) / st(0)), popping once.
  asm("fpatan" : "=t"(r) : "0"(x), "u"(y) : "st(1)");
  return r;
}

long double Sqrt(long double x) {
  long double r;
  asm("fsqrt" : "=t"(r) : "0"(x));
  return r;
}

long double MulLog2(long double t, long double x) {
  long double r;
  // fyl2x: st(0) = st(1) * log2(st(0)), popping once.
  asm("fyl2x" : "=t"(r) : "0"(x), "u"(t) : "st(1)");
  return r;
}

long double Exp2(long double t) {
  // In round-to-nearest, t = 2.75 gives whole = 3 and fraction = -0.25, so the result is 2^-0.25 *
  // 8, about 6.73.
  long double whole = RoundToInteger(t);
  long double fraction = t - whole;  // |fraction| <= 0.5
  return Scale(Exp2M1Small(fraction) + 1.0L, whole);
}

long double Exp(long double x) { return Exp2(x * LoadLog2OfE()); }

long double ExpM1(long double x) {
  long double t = x * LoadLog2OfE();
  // Near 0, adding 1 and subtracting it again would round away the low digits of f2xm1's result.
  if (t > -1.0L && t < 1.0L) return Exp2M1Small(t);
  return Exp2(t) - 1.0L;
}

}  // namespace vexal::x87

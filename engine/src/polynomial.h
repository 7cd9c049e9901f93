// Polynomial evaluation for the engine's elementary functions.
#ifndef VEXAL_ENGINE_POLYNOMIAL_H_
#define VEXAL_ENGINE_POLYNOMIAL_H_

#include <cstddef>

namespace vexal {

// c[0] + c[1] x + c[2] x^2 + ... as two Horner chains in x^2, one for the even and one for
// the odd powers, so that the x87 unit works on both at once.
template <size_t N>
long double Polynomial(const long double (&c)[N], long double x) {
  static_assert(N >= 2);
  const long double x2 = x * x;
  constexpr size_t kLastEven = (N - 1) / 2 * 2;
  constexpr size_t kLastOdd = (N - 2) / 2 * 2 + 1;
  long double even = c[kLastEven];
  long double odd = c[kLastOdd];
#pragma GCC unroll 8
  for (size_t i = kLastEven; i >= 2; i -= 2) even = even * x2 + c[i - 2];
#pragma GCC unroll 8
  for (size_t i = kLastOdd; i >= 3; i -= 2) odd = odd * x2 + c[i - 2];
  return even + x * odd;
}

}  // namespace vexal

#endif  // VEXAL_ENGINE_POLYNOMIAL_H_

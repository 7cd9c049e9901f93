// The two operations of the fold: a product and a sum of doubles, each computed by the x87 unit
// at extended precision and rounded once to double when it is stored.
//
// Where the exact result fits the 64-bit significand, the extended operation is exact and the
// store is the only rounding; the SSE unit of x86-64, rounding the exact result once as well,
// then gives the same double without the trip through the x87 registers (an overflow, which
// only the x87 status records for the evaluation's end, takes the x87 path). That holds under the
// usual setting only: both units rounding to nearest, 64-bit x87 precision, no flush-to-zero.
#ifndef VEXAL_ENGINE_FOLD_ARITHMETIC_H_
#define VEXAL_ENGINE_FOLD_ARITHMETIC_H_

#include <bit>
#include <cstdint>

#include "fp_environment.h"
#include "rounding.h"

namespace vexal {

namespace fold_detail {

// Biased exponent of a double, and whether it is a normal number (not zero, subnormal,
// infinite or NaN).
inline uint32_t ExponentField(uint64_t bits) { return static_cast<uint32_t>(bits >> 52) & 0x7FF; }
inline bool IsNormal(uint32_t exponent_field) { return exponent_field - 1 < 0x7FE; }
// Trailing zeros of a normal double's significand (53 bits with the leading 1): the
// significand spans 53 minus that many significant bits.
inline int TrailingZeros(uint64_t bits) { return std::countr_zero(bits | (uint64_t{1} << 52)); }
// Whether a result of two normal operands overflowed: the evaluation's end reads only the x87
// unit's status, so such a result is computed again there, where its overflow is recorded.
inline bool Overflowed(double result) {
  return ExponentField(std::bit_cast<uint64_t>(result)) == 0x7FF;
}

}  // namespace fold_detail

// value × product, rounded once to double.
inline double FoldProduct(double value, double product) {
#if defined(__x86_64__)
  if (FpEnvironment::SseMatchesX87()) {
    using namespace fold_detail;
    const uint64_t a = std::bit_cast<uint64_t>(value);
    const uint64_t b = std::bit_cast<uint64_t>(product);
    // Both significands together span at most 64 bits: 53 - za + 53 - zb <= 64.
    if (IsNormal(ExponentField(a)) & IsNormal(ExponentField(b)) &
        (TrailingZeros(a) + TrailingZeros(b) >= 42)) {
      const double result = value * product;
      if (!Overflowed(result)) [[likely]]
        return result;
    }
  }
#endif
  return RoundToDouble(static_cast<long double>(value) * product);
}

// addend + sum, rounded once to double.
inline double FoldSum(double addend, double sum) {
#if defined(__x86_64__)
  if (FpEnvironment::SseMatchesX87()) {
    using namespace fold_detail;
    const uint32_t ea = ExponentField(std::bit_cast<uint64_t>(addend));
    const uint32_t eb = ExponentField(std::bit_cast<uint64_t>(sum));
    // Aligned, two normal significands whose exponents differ by at most 10 span at most
    // 53 + 10 bits, and 64 with a carry. An exponent field within 11 of both ends of the normal
    // range makes the other one normal too.
    if ((ea - 11 < 2026) & (ea - eb + 10 <= 20)) {
      const double result = addend + sum;
      if (!Overflowed(result)) [[likely]]
        return result;
    }
  }
#endif
  return RoundToDouble(static_cast<long double>(addend) + sum);
}

// The running fold of one list: the product of the current term's factors, and the sum of the
// terms closed before it, each step rounded once.
struct ListFold {
  double sum = 0.0;
  double product = 0.0;
  int32_t terms = 0;
  int32_t factors = 0;

  void AddFactor(double value) {
    product = factors == 0 ? value : FoldProduct(value, product);
    ++factors;
  }
  // Closes the current term, which has at least one factor.
  void CloseTerm() {
    sum = terms == 0 ? product : FoldSum(product, sum);
    ++terms;
    factors = 0;
  }
};

}  // namespace vexal

#endif  // VEXAL_ENGINE_FOLD_ARITHMETIC_H_

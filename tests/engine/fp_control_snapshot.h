// The floating-point control setting around an evaluation, for the checks that compare the
// library with the reference pipeline: each must leave behind the same setting.
#ifndef NOMIKU_TESTS_ENGINE_FP_CONTROL_SNAPSHOT_H_
#define NOMIKU_TESTS_ENGINE_FP_CONTROL_SNAPSHOT_H_

#include <cstdint>

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace vexal_test {

struct FpControl {
  uint16_t x87 = 0;
  uint32_t sse = 0;  // the control bits, not the flags
  bool operator==(const FpControl&) const = default;
};

inline FpControl ReadFpControl() {
  FpControl control;
  asm volatile("fnstcw %0" : "=m"(control.x87));
#if defined(__x86_64__)
  control.sse = _mm_getcsr() & ~uint32_t{0x3F};
#endif
  return control;
}

// Clears the x87 flags and puts `control` back.
inline void WriteFpControl(const FpControl& control) {
  asm volatile("fnclex\n\tfldcw %0" : : "m"(control.x87));
#if defined(__x86_64__)
  _mm_setcsr(control.sse);
#endif
}

}  // namespace vexal_test

#endif  // NOMIKU_TESTS_ENGINE_FP_CONTROL_SNAPSHOT_H_

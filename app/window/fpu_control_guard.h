// Keeps the program's floating-point control setting across a call into the expression
// library. After a failed evaluation the library leaves its own default setting behind, with
// overflow and invalid operations unmasked; the program's own arithmetic must not trap on
// them, so the setting in force before the call is put back.
#ifndef NOMIKU_APP_WINDOW_FPU_CONTROL_GUARD_H_
#define NOMIKU_APP_WINDOW_FPU_CONTROL_GUARD_H_

#include <cstdint>

namespace nomiku {

class FpuControlGuard {
 public:
  FpuControlGuard() { asm volatile("fnstcw %0" : "=m"(x87_control_)); }
  ~FpuControlGuard() {
    asm volatile("fnclex");
    asm volatile("fldcw %0" : : "m"(x87_control_));
  }
  FpuControlGuard(const FpuControlGuard&) = delete;
  FpuControlGuard& operator=(const FpuControlGuard&) = delete;

 private:
  uint16_t x87_control_ = 0;
};

}  // namespace nomiku

#endif  // NOMIKU_APP_WINDOW_FPU_CONTROL_GUARD_H_

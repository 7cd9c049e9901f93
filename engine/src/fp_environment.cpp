#include "fp_environment.h"

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace vexal {

namespace {

constexpr uint16_t kX87ExceptionMasks = 0x3F;
constexpr uint16_t kX87ErrorFlags = 0x01 | 0x04 | 0x08;  // invalid, zero divide, overflow
#if defined(__x86_64__)
constexpr uint32_t kSseExceptionMasks = 0x1F80;
constexpr uint32_t kSseFlags = 0x3F;
constexpr uint32_t kSseErrorFlags = 0x01 | 0x04 | 0x08;
#endif

inline uint16_t ReadX87Control() {
  uint16_t cw;
  asm volatile("fnstcw %0" : "=m"(cw));
  return cw;
}

inline void WriteX87Control(uint16_t cw) { asm volatile("fldcw %0" : : "m"(cw)); }

inline uint16_t ReadX87Status() {
  uint16_t sw;
  asm volatile("fnstsw %0" : "=a"(sw));
  return sw;
}

inline void ClearX87Flags() { asm volatile("fnclex"); }

}  // namespace

// Control registers are written only when they must change: the writes are slow, and the
// usual caller already masks every exception.
FpEnvironment::FpEnvironment() : x87_control_(ReadX87Control()) {
  if (ReadX87Status() & kX87ErrorFlags) ClearX87Flags();
  SaveAndMask();
}

FpEnvironment::FpEnvironment(EntryFlags) : x87_control_(ReadX87Control()) { SaveAndMask(); }

void FpEnvironment::SaveAndMask() {
  x87_extended_nearest_ = (x87_control_ & 0x0F00) == 0x0300;
  if ((x87_control_ & kX87ExceptionMasks) != kX87ExceptionMasks) {
    ClearX87Flags();
    WriteX87Control(x87_control_ | kX87ExceptionMasks);
  }
#if defined(__x86_64__)
  mxcsr_ = _mm_getcsr();
  rounds_to_nearest_ = (x87_control_ & 0x0C00) == 0 && (mxcsr_ & 0x6000) == 0;
  sse_matches_x87_ = rounds_to_nearest_ && (x87_control_ & 0x0300) == 0x0300 &&
                     (mxcsr_ & 0x8040) == 0;  // flush to zero, denormals are zero
  if ((mxcsr_ & kSseExceptionMasks) != kSseExceptionMasks || (mxcsr_ & kSseErrorFlags)) {
    _mm_setcsr((mxcsr_ | kSseExceptionMasks) & ~kSseFlags);
  }
#endif
}

void FpEnvironment::ClearFlagsForRetry() {
  ClearX87Flags();
#if defined(__x86_64__)
  uint32_t csr = _mm_getcsr();
  if (csr & kSseErrorFlags) _mm_setcsr(csr & ~kSseFlags);
#endif
}

void FpEnvironment::ClearFlags() {
  if (ReadX87Status() & kX87ErrorFlags) ClearX87Flags();
#if defined(__x86_64__)
  uint32_t csr = _mm_getcsr();
  if (csr & kSseErrorFlags) _mm_setcsr(csr & ~kSseFlags);
#endif
}

bool FpEnvironment::ErrorRaised() {
  bool raised = (ReadX87Status() & kX87ErrorFlags) != 0;
#if defined(__x86_64__)
  raised = raised || (_mm_getcsr() & kSseErrorFlags) != 0;
#endif
  return raised;
}

void FpEnvironment::RestoreCaller() const {
  if (ReadX87Control() != x87_control_) {
    ClearX87Flags();
    WriteX87Control(x87_control_);
  }
#if defined(__x86_64__)
  uint32_t csr = _mm_getcsr();
  uint32_t wanted = mxcsr_ & ~kSseErrorFlags;
  if ((csr & ~kSseFlags) != (wanted & ~kSseFlags)) _mm_setcsr(wanted);
#endif
}

bool FpEnvironment::RestoreCallerUnlessRaised() const {
  if (ReadX87Status() & kX87ErrorFlags) return false;
#if defined(__x86_64__)
  uint32_t csr = _mm_getcsr();
  if (csr & kSseErrorFlags) return false;
#endif
  if (ReadX87Control() != x87_control_) {
    ClearX87Flags();
    WriteX87Control(x87_control_);
  }
#if defined(__x86_64__)
  uint32_t wanted = mxcsr_ & ~kSseErrorFlags;
  if ((csr & ~kSseFlags) != (wanted & ~kSseFlags)) _mm_setcsr(wanted);
#endif
  return true;
}

void FpEnvironment::InstallDefault() {
  ClearX87Flags();
  WriteX87Control(kDefaultX87ControlWord);
#if defined(__x86_64__)
  // Doubles are computed by the SSE unit here; its default masks every exception.
  _mm_setcsr(kSseExceptionMasks);
#endif
}

}  // namespace vexal

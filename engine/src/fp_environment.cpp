#include "fp_environment.h"

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace vexal {

using fp_detail::ClearX87Flags;
using fp_detail::kX87ErrorFlags;
using fp_detail::ReadX87Control;
using fp_detail::ReadX87Status;
using fp_detail::WriteX87Control;
#if defined(__x86_64__)
using fp_detail::kSseErrorFlags;
using fp_detail::kSseExceptionMasks;
using fp_detail::kSseFlags;
#endif

// Control registers are written only when they must change: the writes are slow, and the
// usual caller already masks every exception.
FpEnvironment::FpEnvironment() : x87_control_(ReadX87Control()) {
  if (ReadX87Status() & kX87ErrorFlags) ClearX87Flags();
  SaveAndMask();
}

#if defined(__x86_64__)
uint8_t FpEnvironment::OtherModes(uint16_t x87_control, uint32_t mxcsr) {
  const bool rounds_to_nearest = (x87_control & 0x0C00) == 0 && (mxcsr & 0x6000) == 0;
  const bool x87_extended_nearest = (x87_control & 0x0F00) == 0x0300;
  // The SSE unit matching the x87 unit needs the usual setting, which is not this one.
  return static_cast<uint8_t>((rounds_to_nearest ? kRoundsToNearest : 0) |
                              (x87_extended_nearest ? kX87ExtendedNearest : 0));
}
#endif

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

void FpEnvironment::InstallDefault() {
  ClearX87Flags();
  WriteX87Control(kDefaultX87ControlWord);
#if defined(__x86_64__)
  // Doubles are computed by the SSE unit here; its default masks every exception.
  _mm_setcsr(kSseExceptionMasks);
#endif
}

}  // namespace vexal

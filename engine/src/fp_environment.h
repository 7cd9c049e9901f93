// Control of the floating-point unit around one evaluation.
//
// Arithmetic runs with every exception masked so that nothing traps inside the library;
// overflow, invalid operations and division by zero are read from the x87 status flags instead.
// On x86-64, where doubles are computed by the SSE unit, no SSE operation of an evaluation can
// raise one of those flags unless an x87 operation has raised one first: its operands are
// finite until then, every division has a nonzero divisor, every conversion to an integer is
// in range, and a sum or product that overflows is computed again by the x87 unit (see
// fold_arithmetic.h). The end of an evaluation therefore reads the x87 status alone.
// A successful evaluation restores the caller's control setting. A failed one leaves the
// default setting behind: flags cleared, invalid operation, division by zero and overflow
// unmasked, 64-bit significand precision, round to nearest.
#ifndef VEXAL_ENGINE_FP_ENVIRONMENT_H_
#define VEXAL_ENGINE_FP_ENVIRONMENT_H_

#include <cstdint>

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace vexal {

// The unit's registers, for the members defined inline below.
namespace fp_detail {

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

}  // namespace fp_detail

// x87 control word of the default setting left behind after a failure.
inline constexpr uint16_t kDefaultX87ControlWord = 0x1332;

class FpEnvironment {
 public:
  // Saves the caller's setting, masks all exceptions and clears the flags.
  FpEnvironment();
  // The same, except that x87 error flags the caller left set stay, unread (reading the status
  // is slow): a failure of the evaluation that follows may then be theirs, and is decided by
  // a second evaluation after ClearFlagsForRetry.
  enum EntryFlags { kEntryFlagsUnread };
  explicit FpEnvironment(EntryFlags);
  // Clears every x87 flag and the SSE error flags, as on entry to a fresh evaluation.
  static void ClearFlagsForRetry();
  // Clears the status flags (used after number conversion, whose flags mean nothing).
  static void ClearFlags();
  // True when an overflow, invalid operation or division by zero happened since ClearFlags.
  static bool ErrorRaised();
  // The same as the end of an evaluation reads it, from the x87 unit's status alone.
  static bool X87ErrorRaised() {
    return (fp_detail::ReadX87Status() & fp_detail::kX87ErrorFlags) != 0;
  }
  // Restores the caller's control setting.
  void RestoreCaller() const;
  // Ends an evaluation whose arithmetic is done: returns false when an overflow, invalid
  // operation or division by zero happened since ClearFlags, and otherwise restores the
  // caller's control setting (ErrorRaised and RestoreCaller in one).
  bool RestoreCallerUnlessRaised() const;
  // Installs the default setting described above.
  static void InstallDefault();
  // True when both units round to nearest under the caller's setting of this evaluation.
  static bool RoundsToNearest() { return (Modes() & kRoundsToNearest) != 0; }
  // True when, besides, the x87 unit computes at 64-bit precision and the SSE unit neither
  // flushes results nor reads operands as zero: a once-rounded SSE result is then the double
  // that a once-rounded exact x87 result gives.
  static bool SseMatchesX87() { return (Modes() & kSseMatchesX87) != 0; }
  // True when the x87 unit rounds to nearest at 64-bit precision under the caller's setting of
  // this evaluation: its results are then those that exact arithmetic rounded the same way gives,
  // and may be taken from a table computed so.
  static bool X87IsExtendedNearest() { return (Modes() & kX87ExtendedNearest) != 0; }

 private:
  // The three properties above, as bits of one value. An evaluation changes only the exception
  // masks of the caller's setting, so the properties are those of the setting in force. Each
  // thread has its own setting: on x86-64 Linux the value is written once per evaluation into
  // a variable of the thread's own (one load to read it); elsewhere, where such a variable costs
  // a call, it is read from the units' registers.
  enum Mode : uint8_t { kRoundsToNearest = 1, kSseMatchesX87 = 2, kX87ExtendedNearest = 4 };
#if defined(__x86_64__) && defined(__ELF__)
#define VEXAL_MODES_PER_THREAD 1
  static inline thread_local uint8_t modes_ [[gnu::tls_model("initial-exec")]] = kRoundsToNearest;
  static uint8_t Modes() { return modes_; }
#else
  static uint8_t Modes() {
    const uint16_t x87_control = fp_detail::ReadX87Control();
#if defined(__x86_64__)
    return ModesOf(x87_control, _mm_getcsr());
#else
    return (x87_control & 0x0F00) == 0x0300 ? kRoundsToNearest | kX87ExtendedNearest
           : (x87_control & 0x0C00) == 0    ? kRoundsToNearest
                                            : 0;
#endif
  }
#endif
#if defined(__x86_64__)
  // The properties of a setting.
  static uint8_t ModesOf(uint16_t x87_control, uint32_t mxcsr) {
    // The usual setting, both units rounding to nearest, 64-bit x87 precision and neither flush
    // to zero nor denormals read as zero, has every property: one test decides it.
    if ((x87_control & 0x0F00) == 0x0300 && (mxcsr & 0xE040) == 0) {
      return kRoundsToNearest | kSseMatchesX87 | kX87ExtendedNearest;
    }
    return OtherModes(x87_control, mxcsr);
  }
  // The properties of a setting other than the usual one.
  static uint8_t OtherModes(uint16_t x87_control, uint32_t mxcsr);
#endif
  void SaveAndMask();

  uint16_t x87_control_;
#if defined(__x86_64__)
  uint32_t mxcsr_;
#endif
};

// Entry and exit of every evaluation, inline: they are its fixed cost.

inline void FpEnvironment::SaveAndMask() {
  if ((x87_control_ & fp_detail::kX87ExceptionMasks) != fp_detail::kX87ExceptionMasks) {
    fp_detail::ClearX87Flags();
    fp_detail::WriteX87Control(x87_control_ | fp_detail::kX87ExceptionMasks);
  }
#if defined(__x86_64__)
  mxcsr_ = _mm_getcsr();
#if defined(VEXAL_MODES_PER_THREAD)
  modes_ = ModesOf(x87_control_, mxcsr_);
#endif
  if ((mxcsr_ & fp_detail::kSseExceptionMasks) != fp_detail::kSseExceptionMasks ||
      (mxcsr_ & fp_detail::kSseErrorFlags)) {
    _mm_setcsr((mxcsr_ | fp_detail::kSseExceptionMasks) & ~fp_detail::kSseFlags);
  }
#endif
}

inline FpEnvironment::FpEnvironment(EntryFlags) : x87_control_(fp_detail::ReadX87Control()) {
  SaveAndMask();
}

inline bool FpEnvironment::RestoreCallerUnlessRaised() const {
  if (X87ErrorRaised()) return false;
  // Only the entry writes the control word on this path, and only when the caller's setting
  // left an exception unmasked: the setting is then the caller's again without reading it.
  if ((x87_control_ & fp_detail::kX87ExceptionMasks) != fp_detail::kX87ExceptionMasks) {
    fp_detail::ClearX87Flags();
    fp_detail::WriteX87Control(x87_control_);
  }
#if defined(__x86_64__)
  // The same for the SSE unit's masks.
  if ((mxcsr_ & fp_detail::kSseExceptionMasks) != fp_detail::kSseExceptionMasks) {
    _mm_setcsr(mxcsr_ & ~fp_detail::kSseErrorFlags);
  }
#endif
  return true;
}

}  // namespace vexal

#endif  // VEXAL_ENGINE_FP_ENVIRONMENT_H_

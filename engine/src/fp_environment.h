// Control of the floating-point unit around one evaluation.
//
// Arithmetic runs with every exception masked so that nothing traps inside the library;
// overflow, invalid operations and division by zero are read from the status flags instead.
// A successful evaluation restores the caller's control setting. A failed one leaves the
// default setting behind: flags cleared, invalid operation, division by zero and overflow
// unmasked, 64-bit significand precision, round to nearest.
#ifndef VEXAL_ENGINE_FP_ENVIRONMENT_H_
#define VEXAL_ENGINE_FP_ENVIRONMENT_H_

#include <cstdint>

namespace vexal {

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
  // Restores the caller's control setting.
  void RestoreCaller() const;
  // Ends an evaluation whose arithmetic is done: returns false when an overflow, invalid
  // operation or division by zero happened since ClearFlags, and otherwise restores the
  // caller's control setting (ErrorRaised and RestoreCaller in one).
  bool RestoreCallerUnlessRaised() const;
  // Installs the default setting described above.
  static void InstallDefault();
  // True when both units round to nearest under the caller's setting of this evaluation.
  static bool RoundsToNearest() { return rounds_to_nearest_; }
  // True when, besides, the x87 unit computes at 64-bit precision and the SSE unit neither
  // flushes results nor reads operands as zero: a once-rounded SSE result is then the double
  // that a once-rounded exact x87 result gives.
  static bool SseMatchesX87() { return sse_matches_x87_; }
  // True when the x87 unit rounds to nearest at 64-bit precision under the caller's setting of
  // this evaluation: its results are then those that exact arithmetic rounded the same way gives,
  // and may be taken from a table computed so.
  static bool X87IsExtendedNearest() { return x87_extended_nearest_; }

 private:
  static inline bool rounds_to_nearest_ = true;
  static inline bool sse_matches_x87_ = false;
  static inline bool x87_extended_nearest_ = false;
  void SaveAndMask();

  uint16_t x87_control_;
#if defined(__x86_64__)
  uint32_t mxcsr_;
#endif
};

}  // namespace vexal

#endif  // VEXAL_ENGINE_FP_ENVIRONMENT_H_

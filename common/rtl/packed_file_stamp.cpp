/*
 * Packs date and time parts into one integer whose unsigned order follows time, and compares two
 * such stamps against a margin.
 */
#include "common/rtl/packed_file_stamp.h"

namespace nomiku {

int32_t PackFileStamp(int year, int month, int day, int hour, int minute, int second) {
  if (year < 1980 || year > 2107) return 0;
  // 12:30:45 gives the low bits (12 << 11) | (30 << 5) | 22 = 25558; the odd second is lost.
  const uint32_t packed = (static_cast<uint32_t>(year - 1980) << 25) |
                          (static_cast<uint32_t>(month) << 21) |
                          (static_cast<uint32_t>(day) << 16) | (static_cast<uint32_t>(hour) << 11) |
                          (static_cast<uint32_t>(minute) << 5) | static_cast<uint32_t>(second / 2);
  return static_cast<int32_t>(packed);
}

bool IsStampNewerBy(int32_t candidate, int32_t current, int32_t margin) {
  return static_cast<int64_t>(current) <= static_cast<int64_t>(candidate) - margin;
}

}  // namespace nomiku

// File time stamps packed in the DOS date-time layout, and their comparison.
#ifndef NOMIKU_COMMON_RTL_PACKED_FILE_STAMP_H_
#define NOMIKU_COMMON_RTL_PACKED_FILE_STAMP_H_

#include <cstdint>

namespace nomiku {

// Packs a local time: bits 25-31 year - 1980, 21-24 month, 16-20 day, 11-15 hour, 5-10 minute,
// 0-4 seconds / 2. A year outside 1980..2107 packs to 0. From 2044 on the value is negative.
int32_t PackFileStamp(int year, int month, int day, int hour, int minute, int second);

// True when `current` is at least `margin` packed units below `candidate`
// (current <= candidate - margin, computed without overflow).
bool IsStampNewerBy(int32_t candidate, int32_t current, int32_t margin);

}  // namespace nomiku

#endif  // NOMIKU_COMMON_RTL_PACKED_FILE_STAMP_H_

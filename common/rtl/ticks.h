// Millisecond tick arithmetic that tolerates the wrap of the 32-bit tick counter.
#ifndef NOMIKU_COMMON_RTL_TICKS_H_
#define NOMIKU_COMMON_RTL_TICKS_H_

#include <cstdint>

namespace nomiku {

// Milliseconds from `start` to `now`. When the counter wrapped in between, the result is
// now + (0xFFFFFFFF - start), one less than the modular difference.
uint32_t TicksElapsed(uint32_t now, uint32_t start);

}  // namespace nomiku

#endif  // NOMIKU_COMMON_RTL_TICKS_H_

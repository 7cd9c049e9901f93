/*
 * Computes elapsed ticks, treating a smaller `now` as a wrap.
 */
#include "common/rtl/ticks.h"

namespace nomiku {

uint32_t TicksElapsed(uint32_t now, uint32_t start) {
  if (now >= start) return now - start;
  return now + (0xFFFFFFFFu - start);
}

}  // namespace nomiku

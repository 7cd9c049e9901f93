// Random numbers from the system's generator, for names others must not guess.
#ifndef NOMIKU_COMMON_RTL_SYSTEM_RANDOM_H_
#define NOMIKU_COMMON_RTL_SYSTEM_RANDOM_H_

#include <cstdint>

namespace nomiku {

// 32 random bits from the system's cryptographic generator; false when it cannot give them.
bool SystemRandom32(uint32_t* value);

}  // namespace nomiku

#endif  // NOMIKU_COMMON_RTL_SYSTEM_RANDOM_H_

#include "common/rtl/system_random.h"

#include <windows.h>

#include "common/rtl/system_function.h"

namespace nomiku {

bool SystemRandom32(uint32_t* value) {
  // RtlGenRandom, exported by advapi32 under this name.
  using GenRandomFunc = BOOLEAN(WINAPI*)(PVOID, ULONG);
  static const auto gen_random =
      SystemFunction<GenRandomFunc>(L"advapi32.dll", "SystemFunction036");
  return gen_random != nullptr && gen_random(value, sizeof(*value)) != FALSE;
}

}  // namespace nomiku

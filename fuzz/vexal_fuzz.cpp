// Feeds arbitrary UTF-16 texts to VexalEvalW. Any crash, leak, sanitizer report or stray
// result (neither the error value nor a number) is a finding.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "vexal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string text(size / 2, u'\0');
  if (!text.empty()) std::memcpy(text.data(), data, text.size() * 2);
  // The engine reads up to the first NUL, as its callers pass it.
  constexpr double kErrorValue = 9.176871e+123;
  double result = VexalEvalW(reinterpret_cast<const VexalWideChar*>(text.c_str()), kErrorValue);
  if (std::isnan(result)) std::abort();  // every invalid operation must fail instead
  return 0;
}

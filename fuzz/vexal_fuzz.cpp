// Feeds arbitrary UTF-16 texts to VexalEvalW. Any crash, leak, sanitizer report or stray
// result (neither the error value nor a number) is a finding, and so is any result, or any
// control setting left behind, that differs from the reference pipeline's.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fp_control_snapshot.h"
#include "reference/reference_pipeline.h"
#include "vexal.h"

using vexal_test::FpControl;
using vexal_test::ReadFpControl;
using vexal_test::WriteFpControl;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string text(size / 2, u'\0');
  if (!text.empty()) std::memcpy(text.data(), data, text.size() * 2);
  // The engine reads up to the first NUL, as its callers pass it.
  constexpr double kErrorValue = 9.176871e+123;
  const FpControl before = ReadFpControl();
  double result = VexalEvalW(reinterpret_cast<const VexalWideChar*>(text.c_str()), kErrorValue);
  const FpControl after = ReadFpControl();
  if (std::isnan(result)) std::abort();  // every invalid operation must fail instead
  WriteFpControl(before);
  double expected = vexal::reference::EvaluateText(text.c_str(), kErrorValue);
  const FpControl after_reference = ReadFpControl();
  uint64_t bits, expected_bits;
  std::memcpy(&bits, &result, sizeof bits);
  std::memcpy(&expected_bits, &expected, sizeof bits);
  if (bits != expected_bits || !(after == after_reference)) {
    std::abort();
  }
  return 0;
}

// Feeds arbitrary UTF-16 texts to VexalEvalW and VexalEvalExW. Any crash, leak, sanitizer report
// or stray result (neither the error value nor a number) is a finding, and so is any result, or
// any control setting left behind, that differs from the reference pipeline's. VexalEvalExW
// without flags must give VexalEvalW's bits and setting, and a kind exactly when the text fails;
// strict, it may only fail more often, and where it succeeds gives the same value; with every
// flag its diagnostic must be well formed (a known kind, a span inside the text).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "fp_control_snapshot.h"
#include "reference/reference_pipeline.h"
#include "vexal.h"

using vexal_test::FpControl;
using vexal_test::ReadFpControl;
using vexal_test::WriteFpControl;

namespace {

uint64_t Bits(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// A known kind exactly when the evaluation failed, and a span inside the text or none.
void CheckDiagnostic(const VexalDiagnostic& d, bool failed, size_t length) {
  if ((d.kind != VEXAL_OK) != failed) std::abort();
  if (d.kind < VEXAL_OK || d.kind > VEXAL_ERROR_BAD_CALL) std::abort();
  if (d.position < 0) {
    if (d.position != -1 || d.length != 0) std::abort();
    return;
  }
  if (d.kind == VEXAL_OK || d.length < 1) std::abort();
  if (static_cast<size_t>(d.position) + static_cast<size_t>(d.length) > length) std::abort();
}

}  // namespace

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
  const bool failed = bits == Bits(kErrorValue);
  const auto* wide = reinterpret_cast<const VexalWideChar*>(text.c_str());
  const size_t length = std::char_traits<char16_t>::length(text.c_str());
  for (unsigned flags = 0; flags <= (VEXAL_STRICT | VEXAL_DEGREES); ++flags) {
    WriteFpControl(before);
    VexalDiagnostic diagnostic{-7, -7, -7};
    const uint64_t ex = Bits(VexalEvalExW(wide, kErrorValue, flags, &diagnostic));
    const FpControl after_ex = ReadFpControl();
    CheckDiagnostic(diagnostic, ex == Bits(kErrorValue), length);
    if (flags == 0 && (ex != bits || !(after_ex == after))) std::abort();
    if (flags == VEXAL_STRICT && (failed ? ex != bits : ex != bits && ex != Bits(kErrorValue))) {
      std::abort();
    }
  }
  WriteFpControl(before);
  return 0;
}

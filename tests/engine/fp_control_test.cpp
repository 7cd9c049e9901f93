// The floating-point control setting around an evaluation: a success leaves the caller's
// setting as it was; a failure leaves the default one (flags cleared, invalid operation,
// division by zero and overflow unmasked, 64-bit precision, round to nearest).
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>

#include "engine_binding.h"

namespace vexal_test {
namespace {

const double kErr = std::bit_cast<double>(uint64_t{0x59ABC3A7C0EE5450});
const double kInf = std::numeric_limits<double>::infinity();

// The control word without its reserved bits (bit 6 reads back as 1 on some processors).
uint16_t ReadControlWord() {
  uint16_t cw;
  asm volatile("fnstcw %0" : "=m"(cw));
  return cw & 0x1F3F;
}

void WriteControlWord(uint16_t cw) {
  asm volatile("fnclex");
  asm volatile("fldcw %0" : : "m"(cw));
}

// VexalEvalW, and VexalEvalExW with a diagnostic under each flag setting that reads these texts
// alike: each must treat the setting the same way.
using Evaluation = double (*)(const char* text);
double ViaEvalW(const char* text) { return EvalW(text, kErr); }
template <unsigned kFlags>
double ViaEvalExW(const char* text) {
  VexalDiagnostic diagnostic;
  const double value = EvalExW(text, kErr, kFlags, &diagnostic);
  EXPECT_EQ(diagnostic.kind != VEXAL_OK, value == kErr) << text << " flags " << kFlags;
  return value;
}
const Evaluation kEvaluations[] = {ViaEvalW, ViaEvalExW<0>, ViaEvalExW<VEXAL_STRICT>,
                                   ViaEvalExW<VEXAL_DEGREES>};

class FpControlTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = ReadControlWord(); }
  void TearDown() override { WriteControlWord(saved_); }
  uint16_t saved_ = 0;
};

TEST_F(FpControlTest, SuccessKeepsTheCallersSetting) {
  for (Evaluation evaluate : kEvaluations) {
    for (uint16_t caller : {uint16_t{0x037F}, uint16_t{0x027F}, uint16_t{0x1332}}) {
      WriteControlWord(caller);
      EXPECT_EQ(evaluate("2+3"), 5.0);
      EXPECT_EQ(ReadControlWord(), caller & 0x1F3F);
    }
  }
}

TEST_F(FpControlTest, FailureLeavesTheDefaultSetting) {
  for (Evaluation evaluate : kEvaluations) {
    WriteControlWord(0x037F);
    EXPECT_EQ(evaluate("1e200*1e200"), kErr);
    EXPECT_EQ(ReadControlWord(), 0x1332);
    WriteControlWord(0x037F);
    EXPECT_EQ(evaluate("("), kErr);
    EXPECT_EQ(ReadControlWord(), 0x1332);
  }
}

TEST_F(FpControlTest, UnmaskedCallerSettingDoesNotTrapInsideTheEngine) {
  WriteControlWord(0x1332);  // overflow and invalid operation unmasked
  EXPECT_EQ(EvalW("1e200*1e200", kErr), kErr);
  WriteControlWord(0x1332);
  EXPECT_EQ(EvalW("1e999-1e999", kErr), kErr);
  WriteControlWord(0x1332);
  EXPECT_EQ(EvalW("1e999", kErr), std::numeric_limits<double>::infinity());
  EXPECT_EQ(ReadControlWord(), 0x1332);
}

// Sets the x87 flags of a division by zero and of an invalid operation, as a caller's own
// arithmetic may leave them (exceptions masked).
void RaiseX87ErrorFlags() {
  WriteControlWord(0x037F);
  volatile long double zero = 0.0L;
  volatile long double quotient = 1.0L / zero;
  volatile long double invalid = zero / zero;
  (void)quotient;
  (void)invalid;
}

uint16_t ReadX87ErrorFlags() {
  uint16_t sw;
  asm volatile("fnstsw %0" : "=a"(sw));
  return sw & 0x0D;
}

// Error flags the caller left set are none of the evaluation's: it gives the same value or
// failure as with clear flags, and a success leaves the flags clear.
TEST_F(FpControlTest, ErrorFlagsLeftByTheCallerDoNotChangeTheOutcome) {
  struct Case {
    const char* text;
    double expected;
  };
  for (Evaluation evaluate : kEvaluations) {
    for (const Case& c : {Case{"2+3", 5.0}, Case{"sqrt(2)*sqrt(2)", 2.0000000000000004},
                          Case{"1.000000000000000000001+1", 2.0}, Case{"1e999", kInf},
                          Case{"1/0", kErr}, Case{"1e200*1e200", kErr}, Case{"(", kErr}}) {
      RaiseX87ErrorFlags();
      ASSERT_NE(ReadX87ErrorFlags(), 0);
      const double got = evaluate(c.text);
      EXPECT_EQ(std::bit_cast<uint64_t>(got), std::bit_cast<uint64_t>(c.expected)) << c.text;
      if (got != kErr) {
        EXPECT_EQ(ReadX87ErrorFlags(), 0) << c.text;
        EXPECT_EQ(ReadControlWord(), 0x037F & 0x1F3F) << c.text;
      } else {
        EXPECT_EQ(ReadControlWord(), 0x1332) << c.text;
      }
    }
  }
}

}  // namespace
}  // namespace vexal_test

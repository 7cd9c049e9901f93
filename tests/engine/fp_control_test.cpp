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

class FpControlTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = ReadControlWord(); }
  void TearDown() override { WriteControlWord(saved_); }
  uint16_t saved_ = 0;
};

TEST_F(FpControlTest, SuccessKeepsTheCallersSetting) {
  for (uint16_t caller : {uint16_t{0x037F}, uint16_t{0x027F}, uint16_t{0x1332}}) {
    WriteControlWord(caller);
    EXPECT_EQ(EvalW("2+3", kErr), 5.0);
    EXPECT_EQ(ReadControlWord(), caller & 0x1F3F);
  }
}

TEST_F(FpControlTest, FailureLeavesTheDefaultSetting) {
  WriteControlWord(0x037F);
  EXPECT_EQ(EvalW("1e200*1e200", kErr), kErr);
  EXPECT_EQ(ReadControlWord(), 0x1332);
  WriteControlWord(0x037F);
  EXPECT_EQ(EvalW("(", kErr), kErr);
  EXPECT_EQ(ReadControlWord(), 0x1332);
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

}  // namespace
}  // namespace vexal_test

#include "logarithm.h"

#include <bit>
#include <cstdint>

#include "polynomial.h"

namespace vexal {

namespace {

// log(j/64) for j = 48..96, rounded to extended precision.
constexpr long double kLogOfSixtyFourths[49] = {
    -0x934b1089a6dc93c2p-65L,
    -0x88bc74113f23def2p-65L,
    -0xfcc8e3659d9bcbedp-66L,
    -0xe881bf932af3dac1p-66L,
    -0xd49f69e456cf1b79p-66L,
    -0xc11e0b2a8d1e0ddcp-66L,
    -0xadfa035aa1ed8fdcp-66L,
    -0x9b2fe580ac80b17dp-66L,
    -0x88bc74113f23def2p-66L,
    -0xed393b1c22351280p-67L,
    -0xc99af2eaca4c4571p-67L,
    -0xa6988ae903f562edp-67L,
    -0x842cc5acf1d03445p-67L,
    -0xc4a550a4fd9a19a9p-68L,
    -0x820aec4f3a222381p-68L,
    -0x8102b2c49ac23a50p-69L,
    0.0L,
    0xfe054587e01f1e7dp-70L,
    0xfc14d873c1980268p-69L,
    0xbba2c7b196e7e232p-68L,
    0xf85186008b15330cp-68L,
    0x9a0ebcb0de8e8495p-67L,
    0xb78694572b5a5cdfp-67L,
    0xd49369d256ab1b28p-67L,
    0xf1383b7157972f4fp-67L,
    0x86bbf3e68472cb35p-66L,
    0x94aa97c0ffa91a60p-66L,
    0xa2695b665be8f33fp-66L,
    0xaff983853c9e9e44p-66L,
    0xbd5c481086c848dfp-66L,
    0xca92d4e7a2b5a3b2p-66L,
    0xd79e4a7405ff96c6p-66L,
    0xe47fbe3cd4d10d61p-66L,
    0xf1383b7157972f4fp-66L,
    0xfdc8c36af1f1546bp-66L,
    0x851927139c871afcp-65L,
    0x8b3ae55d5d30701dp-65L,
    0x914a0fde7bcb2d12p-65L,
    0x974715d708e984e1p-65L,
    0x9d3262ab4a2f4e39p-65L,
    0xa30c5e10e2f613e8p-65L,
    0xa8d56c396fc1684ep-65L,
    0xae8dedfac04e5284p-65L,
    0xb43640f4d8a57622p-65L,
    0xb9cebfb5de8034e7p-65L,
    0xbf57c1dc157e1b26p-65L,
    0xc4d19c360a12d5adp-65L,
    0xca3ca0e108b7d5d2p-65L,
    0xcf991f65fcc25f96p-65L,
};

// log 2 in two parts: the first has 40 significant bits, so that e * kLn2High is exact for
// every binary exponent e of a double.
constexpr long double kLn2High = 0xb17217f7d1000000p-64L;
constexpr long double kLn2Low = 0xcf79abc9e3b39804p-104L;
constexpr long double kLog10OfE = 0xde5bd8a937287195p-65L;

// Coefficients 1/(2n + 1) of s^(2n+1) in atanh s, from s^3 on: atanh s = s + s * s^2 * P(s^2).
// With |s| <= 1/192, s^2 < 2^-15, so terms beyond s^9 fall below the extended precision.
constexpr long double kAtanhCoefficients[] = {1.0L / 3, 1.0L / 5, 1.0L / 7, 1.0L / 9};

long double AtanhSeries(long double s) {
  const long double u = s * s;
  return s + s * (u * Polynomial(kAtanhCoefficients, u));
}

}  // namespace

long double ExtendedLog(double x) {
  constexpr uint64_t kFractionMask = (uint64_t{1} << 52) - 1;
  auto bits = std::bit_cast<uint64_t>(x);
  int exponent = static_cast<int>(bits >> 52) - 1023;
  if ((bits >> 52) == 0) {  // subnormal: scale into the normal range first
    bits = std::bit_cast<uint64_t>(x * 0x1p64);
    exponent = static_cast<int>(bits >> 52) - 1023 - 64;
  }
  const uint64_t fraction = bits & kFractionMask;
  // x = 2^exponent * m with m in [0.75, 1.5), so that x near 1 has exponent 0 and no
  // cancellation; c = j/64 is the sixty-fourth nearest m.
  long double m = std::bit_cast<double>(fraction | (uint64_t{1023} << 52));
  int j;
  if (fraction >= (uint64_t{1} << 51)) {  // m >= 1.5: halve it
    m *= 0.5L;
    ++exponent;
    j = static_cast<int>((fraction + (uint64_t{1} << 46)) >> 47) + 32;
  } else {
    j = static_cast<int>((fraction + (uint64_t{1} << 45)) >> 46) + 64;
  }
  const long double c = j * 0x1p-6L;
  // log(m / c) = 2 atanh s with s = (m - c) / (m + c), |s| <= 1/192; m - c is exact.
  const long double s = (m - c) / (m + c);
  const long double log_m_over_c = 2.0L * AtanhSeries(s);
  const long double e = exponent;
  return (e * kLn2High + kLogOfSixtyFourths[j - 48]) + (e * kLn2Low + log_m_over_c);
}

long double ExtendedLog10(double x) { return ExtendedLog(x) * kLog10OfE; }

}  // namespace vexal

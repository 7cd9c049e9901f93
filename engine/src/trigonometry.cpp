#include "trigonometry.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "polynomial.h"
#include "x87_math.h"

namespace vexal {

namespace {

// 2/pi as a 256-bit binary fraction, most significant word first.
constexpr uint32_t kTwoOverPi[8] = {0xA2F9836E, 0x4E441529, 0xFC2757D1, 0xF534DDC0,
                                    0xDB629599, 0x3C439041, 0xFE5163AB, 0xDEBBC561};
constexpr long double kHalfPi = 1.570796326794896619231321691639751442L;
constexpr long double kQuarterPi = 0.785398163397448309615660845819875721L;
constexpr long double kTwoOverPiExtended = 0xa2f9836e4e44152ap-64L;

// pi/2 split in three: 32 bits, the next 32 bits, and the next 64 bits rounded. For a
// multiplier q below 2^31 the products q * kHalfPiHigh and q * kHalfPiMiddle are exact.
constexpr long double kHalfPiHigh = 0xc90fdaa2p-31L;
constexpr long double kHalfPiMiddle = 0x85a308d3p-65L;
constexpr long double kHalfPiLow = 0x98cc51701b839a25p-132L;
// Below this the three-part reduction applies; above it the exact 256-bit one.
constexpr double kModerateLimit = 536870912.0;  // 2^29

// Taylor coefficients 1/n!, evaluated by the compiler at extended precision.
constexpr long double InverseFactorial(int n) {
  long double f = 1.0L;
  for (int k = 2; k <= n; ++k) f *= k;
  return 1.0L / f;
}

// (-1)^(n/2) / n!, the Taylor coefficient of r^n in sin (odd n) and cos (even n).
constexpr long double SignedCoefficient(int n) {
  return (n / 2) % 2 ? -InverseFactorial(n) : InverseFactorial(n);
}

template <int... N>
struct Coefficients {
  static constexpr long double kValues[] = {SignedCoefficient(N)...};
};

// Lowest power first: sin r = r + r * r^2 * P(r^2), cos r = 1 + r^2 * P(r^2).
using SinCoefficients = Coefficients<3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25>;
using CosCoefficients = Coefficients<2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26>;

// sin(r) for |r| <= pi/4.
long double SinKernel(long double r) {
  long double r2 = r * r;
  return r + r * (r2 * Polynomial(SinCoefficients::kValues, r2));
}

// cos(r) for |r| <= pi/4.
long double CosKernel(long double r) {
  long double r2 = r * r;
  return 1.0L + r2 * Polynomial(CosCoefficients::kValues, r2);
}

// Bits [low, low + 63] of a little-endian multi-word number (zero beyond its ends).
uint64_t BitsAt(const uint32_t* words, int count, int low) {
  uint64_t result = 0;
  for (int bit = 0; bit < 64; bit += 32) {
    int position = low + bit;
    int word = position >> 5;  // arithmetic shift: negative positions give negative words
    int shift = position & 31;
    auto word_at = [&](int i) -> uint64_t { return i >= 0 && i < count ? words[i] : 0; };
    uint64_t chunk = (word_at(word) >> shift) | (shift ? (word_at(word + 1) << (32 - shift)) : 0);
    result |= (chunk & 0xFFFFFFFFu) << bit;
  }
  return result;
}

// Reduces |x| >= pi/4 to r in [-pi/4, pi/4] with |x| = r + q*pi/2; returns q mod 4. Out of
// line: only huge arguments need it.
[[gnu::noinline]] int Reduce(double ax, long double& r) {
  uint64_t bits;
  std::memcpy(&bits, &ax, sizeof bits);
  int exponent = static_cast<int>((bits >> 52) & 0x7FF) - 1075;  // ax = m * 2^exponent
  uint64_t m = (bits & 0xFFFFFFFFFFFFFull) | (1ull << 52);
  // Product m * (2/pi * 2^256): 53 bits times 256 bits, in little-endian 32-bit words.
  uint32_t product[10] = {};
  uint32_t m_words[2] = {static_cast<uint32_t>(m), static_cast<uint32_t>(m >> 32)};
  for (int i = 0; i < 2; ++i) {
    uint64_t carry = 0;
    for (int j = 0; j < 8; ++j) {
      int k = i + j;
      uint64_t t = static_cast<uint64_t>(m_words[i]) * kTwoOverPi[7 - j] + product[k] + carry;
      product[k] = static_cast<uint32_t>(t);
      carry = t >> 32;
    }
    for (int k = i + 8; carry != 0 && k < 10; ++k) {
      uint64_t t = static_cast<uint64_t>(product[k]) + carry;
      product[k] = static_cast<uint32_t>(t);
      carry = t >> 32;
    }
  }
  // ax * 2/pi = product * 2^(exponent - 256): the binary point sits at bit (256 - exponent).
  int point = 256 - exponent;
  int quadrant = static_cast<int>(BitsAt(product, 10, point) & 3);
  uint64_t high = BitsAt(product, 10, point - 64);  // first 64 fraction bits
  uint64_t low = BitsAt(product, 10, point - 128);  // next 64
  bool negative = false;
  if (high >> 63) {
    // Fraction >= 1/2: round the quadrant up and take 1 - fraction with a negative sign.
    quadrant = (quadrant + 1) & 3;
    negative = true;
    low = ~low + 1;
    high = ~high + (low == 0 ? 1 : 0);
  }
  // Normalise the 128-bit fraction to 64 significant bits.
  int scale = -64;
  while (high == 0 && scale > -64 * 3) {
    high = low;
    low = 0;
    scale -= 64;
  }
  int lead = 0;
  while (lead < 64 && !(high >> (63 - lead) & 1)) ++lead;
  if (lead == 64) {
    r = 0.0L;
    return quadrant;
  }
  uint64_t mantissa = lead ? (high << lead) | (low >> (64 - lead)) : high;
  long double fraction = std::ldexp(static_cast<long double>(mantissa), scale - lead);
  r = fraction * kHalfPi;
  if (negative) r = -r;
  return quadrant;
}

// Reduces pi/4 < |x| < kModerateLimit the same way with pi/2 held to 128 bits: r lies in
// [-pi/4, pi/4] up to the rounding of the quotient, which the kernels tolerate.
int ReduceModerate(double ax, long double& r) {
  long double q = x87::RoundToInteger(ax * kTwoOverPiExtended);
  r = ((ax - q * kHalfPiHigh) - q * kHalfPiMiddle) - q * kHalfPiLow;
  return x87::IntegerValue(q) & 3;
}

// |x| = r + q*pi/2 with r in [-pi/4, pi/4]; returns q mod 4. Inline, so that r stays in the
// x87 unit instead of passing through memory on the way to the kernel.
[[gnu::always_inline]] inline int ReduceArgument(double ax, long double& r) {
  if (ax <= kQuarterPi) {
    r = ax;
    return 0;
  }
  return ax < kModerateLimit ? ReduceModerate(ax, r) : Reduce(ax, r);
}

// sin or cos of |x| through the quadrant: returns sin when want_sin, else cos.
long double SinOrCos(double x, bool want_sin) {
  double ax = std::fabs(x);
  long double r;
  int quadrant = ReduceArgument(ax, r);
  if (!want_sin) quadrant = (quadrant + 1) & 3;  // cos(a) = sin(a + pi/2)
  long double s;
  switch (quadrant) {
    case 0:
      s = SinKernel(r);
      break;
    case 1:
      s = CosKernel(r);
      break;
    case 2:
      s = -SinKernel(r);
      break;
    default:
      s = -CosKernel(r);
      break;
  }
  return want_sin && std::signbit(x) ? -s : s;
}

// atan(k/64) for k = 0..64, rounded to extended precision.
constexpr long double kAtanOfSixtyFourths[65] = {
    0.0L,
    0xfffaaadddb94d5bcp-70L,
    0xffeaaddd4bb12542p-69L,
    0xbfdc0c2186d14fcfp-68L,
    0xffaaddb967ef4e37p-68L,
    0x9facf873e2aceb59p-67L,
    0xbf70c13017887461p-67L,
    0xdf1cf5f3783e1befp-67L,
    0xfeadd4d5617b6e33p-67L,
    0x8f0fd7d821b93726p-66L,
    0x9eb77746331362c3p-66L,
    0xae4c08f1f6134efbp-66L,
    0xbdcbda5e72d81134p-66L,
    0xcd35474b643130e8p-66L,
    0xdc86ba9493051023p-66L,
    0xebbeaef902b9b38dp-66L,
    0xfadbafc96406eb15p-66L,
    0x84ee2cbec31b12c6p-65L,
    0x8c5fad185f8bc131p-65L,
    0x93c1b902bf7a2df1p-65L,
    0x9b13b9b83f5e5e6ap-65L,
    0xa25521b615784d45p-65L,
    0xa9856cca8e6a4edbp-65L,
    0xb0a420184e7f0cb2p-65L,
    0xb7b0ca0f26f78474p-65L,
    0xbeab025b1d9fbad4p-65L,
    0xc59269ca50d92b6ep-65L,
    0xcc66aa2a6b58c33dp-65L,
    0xd327761e611fe5b6p-65L,
    0xd9d488ed32e3635cp-65L,
    0xe06da64a764f7c68p-65L,
    0xe6f29a19609a84bap-65L,
    0xed63382b0dda7b45p-65L,
    0xf3bf5bf8bad1a21dp-65L,
    0xfa06e85aa0a0be5cp-65L,
    0x801ce39e0d205c9ap-64L,
    0x832bf4a6d9867e2ap-64L,
    0x8630a2dada1ed066p-64L,
    0x892aecdfde9547b5p-64L,
    0x8c1ad445f3e09b8cp-64L,
    0x8f005d5ef7f59f9bp-64L,
    0x91db8f1664f350e2p-64L,
    0x94ac72c9847186f6p-64L,
    0x97731420365e538cp-64L,
    0x9a2f80e671bdda20p-64L,
    0x9ce1c8e6a0b8cdbap-64L,
    0x9f89fdc4f4b7a1edp-64L,
    0xa22832dbcadaae09p-64L,
    0xa4bc7d1934f70924p-64L,
    0xa746f2ddb7602294p-64L,
    0xa9c7abdc4830f5c9p-64L,
    0xac3ec0fb997dd6a2p-64L,
    0xaeac4c38b4d8c080p-64L,
    0xb110688aebdc6f6ap-64L,
    0xb36b31c91f043691p-64L,
    0xb5bcc49059ecc4b0p-64L,
    0xb8053e2bc2319e74p-64L,
    0xba44bc7dd470782fp-64L,
    0xbc7b5deae98af281p-64L,
    0xbea94144fd049aacp-64L,
    0xc0ce85b8ac526641p-64L,
    0xc2eb4abb661628b6p-64L,
    0xc4ffaffabf8fbd55p-64L,
    0xc70bd54ce602ee14p-64L,
    0xc90fdaa22168c235p-64L,
};

// Taylor coefficients (-1)^n / (2n + 1) of t^(2n+1) in atan t, from t^3 on:
// atan t = t + t * t^2 * P(t^2). With |t| <= 1/128, t^2 <= 2^-14, so terms beyond t^9 fall
// below the extended precision.
constexpr long double kAtanCoefficients[] = {-1.0L / 3, 1.0L / 5, -1.0L / 7, 1.0L / 9};

// atan(a) for 0 <= a <= 1: atan(a) = atan(c) + atan(t) with c = k/64 the nearest
// sixty-fourth and t = (a - c) / (1 + a*c), so |t| <= 1/128. Inline: a long double argument
// would pass through memory.
[[gnu::always_inline]] inline long double AtanUnit(long double a) {
  // The nearest sixty-fourth (in another rounding mode a neighbour, with |t| <= 1/64, which
  // the series still covers beyond double precision). Kept on the x87 unit: a round trip
  // through the integer unit would lengthen the chain of dependent steps.
  const long double whole = x87::RoundToInteger(a * 64.0L);
  const long double c = whole * 0x1p-6L;
  const int k = x87::IntegerValue(whole);    // from 0 to 64
  long double t = (a - c) / (1.0L + a * c);  // a - c is exact for the nearest sixty-fourth
  long double t2 = t * t;
  return kAtanOfSixtyFourths[k] + (t + t * (t2 * Polynomial(kAtanCoefficients, t2)));
}

}  // namespace

long double ExtendedAtan(double x) {
  if (std::isnan(x)) return x;
  long double a = std::fabs(x);
  long double r = a > 1.0L ? kHalfPi - AtanUnit(1.0L / a) : AtanUnit(a);
  return std::signbit(x) ? -r : r;
}

long double ExtendedSin(double x) { return SinOrCos(x, true); }

long double ExtendedCos(double x) { return SinOrCos(x, false); }

namespace {

constexpr long double kRadiansPerDegree = 0.0174532925199432957692369076848861271L;

// x degrees = d + 90q degrees with d in [-45, 45], both steps exact; returns q mod 4.
int ReduceDegrees(double x, double& d) {
  const double r = std::fmod(x, 360.0);
  const double q = std::round(r / 90.0);
  d = r - 90.0 * q;  // exact: r and 90q are within a factor of two unless q is 0
  return static_cast<int>(q) & 3;
}

// sin and cos of d degrees, |d| <= 45: exact at 0 and 30.
long double SinOfDegrees(double d) {
  if (d == 0.0) return 0.0L;
  if (std::fabs(d) == 30.0) return d > 0 ? 0.5L : -0.5L;
  return SinKernel(d * kRadiansPerDegree);
}
long double CosOfDegrees(double d) {
  if (d == 0.0) return 1.0L;
  return CosKernel(d * kRadiansPerDegree);
}

// A zero of either sign as +0.
long double PositiveZero(long double v) { return v == 0.0L ? 0.0L : v; }

}  // namespace

long double ExtendedSinDegrees(double x) {
  double d;
  switch (ReduceDegrees(x, d)) {
    case 0:
      return PositiveZero(SinOfDegrees(d));
    case 1:
      return CosOfDegrees(d);
    case 2:
      return PositiveZero(-SinOfDegrees(d));
    default:
      return -CosOfDegrees(d);
  }
}

long double ExtendedCosDegrees(double x) {
  double d;
  switch (ReduceDegrees(x, d)) {
    case 0:
      return CosOfDegrees(d);
    case 1:
      return PositiveZero(-SinOfDegrees(d));
    case 2:
      return -CosOfDegrees(d);
    default:
      return PositiveZero(SinOfDegrees(d));
  }
}

long double ExtendedTanDegrees(double x) {
  double d;
  const bool odd = (ReduceDegrees(x, d) & 1) != 0;
  if (odd && d == 0.0) return std::numeric_limits<long double>::infinity();
  if (std::fabs(d) == 45.0) return (d > 0) != odd ? 1.0L : -1.0L;
  const long double s = SinOfDegrees(d);
  const long double c = CosOfDegrees(d);
  return PositiveZero(odd ? -c / s : s / c);
}

long double ExtendedTan(double x) {
  double ax = std::fabs(x);
  long double r;
  int quadrant = ReduceArgument(ax, r);
  long double s = SinKernel(r);
  long double c = CosKernel(r);
  long double t = (quadrant & 1) ? -c / s : s / c;
  return std::signbit(x) ? -t : t;
}

}  // namespace vexal

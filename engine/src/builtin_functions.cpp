// Routines of the function table and the power operator.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "builtin_tables.h"
#include "eval_error.h"
#include "fp_environment.h"
#include "logarithm.h"
#include "rounding.h"
#include "trigonometry.h"
#include "x87_math.h"

namespace vexal {

namespace {

constexpr double kTwoTo53 = 9007199254740992.0;
constexpr double kTwoTo63 = 9223372036854775808.0;
constexpr double kHyperbolicLimit = 710.4755859375;
constexpr double kExpOverflow = 709.7822265625;
constexpr double kExpUnderflow = -708.39599609375;
constexpr double kSmallestNormal = 2.2250738585072014e-308;
constexpr double kLargestDouble = 1.7976931348623157e308;

// The failures of the routines, by their kind.
[[noreturn]] void FailDomain() { RaiseEvalError(VEXAL_ERROR_DOMAIN); }
[[noreturn]] void FailRange() { RaiseEvalError(VEXAL_ERROR_OVERFLOW); }

double Nothing(double x) { return x; }

// 1/x for a power of two x whose reciprocal is a normal double too: the exact reciprocal,
// formed from the exponent field without a division (its sign stays).
bool ReciprocalOfPowerOfTwo(double x, double& reciprocal) {
  const uint64_t bits = std::bit_cast<uint64_t>(x);
  const uint64_t field = (bits >> 52) & 0x7FF;
  if ((bits & 0xFFFFFFFFFFFFFull) != 0 || field < 2 || field > 2045) return false;
  reciprocal = std::bit_cast<double>((bits & (uint64_t{1} << 63)) | ((2046 - field) << 52));
  return true;
}

double Reverse(double x) {
  double exact;
  if (ReciprocalOfPowerOfTwo(x, exact)) return exact;  // "/2", "/4": no division needed
  if (x == 0.0) RaiseEvalError(VEXAL_ERROR_DIVISION_BY_ZERO);
  return RoundToDouble(1.0L / x);
}

// n! for n up to 170 as the loop below computes it when the x87 unit rounds to nearest at
// 64-bit precision: each product rounded to the extended format, then to double. 171! leaves
// the double range.
constexpr int kLargestFactorial = 170;
struct FactorialTable {
  double values[kLargestFactorial + 1] = {};
  constexpr FactorialTable() {
    double r = 1.0;
    values[0] = values[1] = r;
    for (int n = 2; n <= kLargestFactorial; ++n) {
      r = static_cast<double>(static_cast<long double>(r) * n);
      values[n] = r;
    }
  }
};
constexpr FactorialTable kFactorials;

// The whole part of 2 <= x < 171.
int WholePart(double x) {
#if defined(__x86_64__)
  return static_cast<int>(x);  // one truncating SSE conversion
#else
  // A C++ conversion would change the x87 control word twice to truncate; x rounds to
  // nearest here.
  int n = x87::IntegerValue(x87::RoundToInteger(x));
  if (n > x) --n;
  return n;
#endif
}

double Factorial(double x) {
  if (FpEnvironment::X87IsExtendedNearest()) {
    if (!(x >= 2.0)) return 1.0;  // also NaN
    if (!(x < kLargestFactorial + 1.0)) FailRange();
    return kFactorials.values[WholePart(x)];
  }
  double r = 1.0;
  for (double k = 2.0; k <= x; k = k + 1.0) {
    r = RoundToDouble(static_cast<long double>(r) * k);
    if (std::isinf(r)) FailRange();  // the product has left the double range
  }
  return r;
}

double Percent(double x) { return RoundToDouble(x * 0.01L); }

double Int(double x) {
  if (!(std::fabs(x) < kTwoTo63)) return 0.0;  // also infinities and NaN
  auto whole = static_cast<int64_t>(x);
  return static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(whole)));
}

void CheckTrigArgument(double x) {
  if (!(std::fabs(x) < kTwoTo53)) FailDomain();  // total loss of significance
}

double Cos(double x) {
  CheckTrigArgument(x);
  return RoundToDouble(ExtendedCos(x));
}

double Sin(double x) {
  CheckTrigArgument(x);
  return RoundToDouble(ExtendedSin(x));
}

double Tan(double x) {
  CheckTrigArgument(x);
  return RoundToDouble(ExtendedTan(x));
}

long double ComplementRoot(double x) {
  long double lx = x;
  return x87::Sqrt((1.0L - lx) * (1.0L + lx));
}

double Acos(double x) {
  if (!(std::fabs(x) <= 1.0)) FailDomain();
  return RoundToDouble(x87::Atan2(ComplementRoot(x), x));
}

double Asin(double x) {
  if (!(std::fabs(x) <= 1.0)) FailDomain();
  return RoundToDouble(x87::Atan2(x, ComplementRoot(x)));
}

double Atan(double x) { return RoundToDouble(ExtendedAtan(x)); }

// The same in degrees.
constexpr long double kDegreesPerRadian = 57.2957795130823208767981548141051703L;

double SinDegrees(double x) {
  CheckTrigArgument(x);
  return RoundToDouble(ExtendedSinDegrees(x));
}

double CosDegrees(double x) {
  CheckTrigArgument(x);
  return RoundToDouble(ExtendedCosDegrees(x));
}

double TanDegrees(double x) {
  CheckTrigArgument(x);
  const long double t = ExtendedTanDegrees(x);
  if (std::isinf(t)) FailDomain();  // an odd multiple of 90
  return RoundToDouble(t);
}

double AcosDegrees(double x) {
  if (!(std::fabs(x) <= 1.0)) FailDomain();
  return RoundToDouble(x87::Atan2(ComplementRoot(x), x) * kDegreesPerRadian);
}

double AsinDegrees(double x) {
  if (!(std::fabs(x) <= 1.0)) FailDomain();
  return RoundToDouble(x87::Atan2(x, ComplementRoot(x)) * kDegreesPerRadian);
}

double AtanDegrees(double x) { return RoundToDouble(ExtendedAtan(x) * kDegreesPerRadian); }

void CheckHyperbolicArgument(double x) {
  if (!(std::fabs(x) < kHyperbolicLimit)) FailRange();
}

double Cosh(double x) {
  CheckHyperbolicArgument(x);
  long double e = x87::Exp(std::fabs(x));
  return RoundToDouble((e + 1.0L / e) * 0.5L);
}

double Sinh(double x) {
  CheckHyperbolicArgument(x);
  long double u = x87::ExpM1(std::fabs(x));
  long double r = (u + u / (u + 1.0L)) * 0.5L;
  return RoundToDouble(std::signbit(x) ? -r : r);
}

double Tanh(double x) {
  double a = std::fabs(x);
  long double r;
  if (a > 23.0) {
    r = 1.0L;  // also for infinities
  } else {
    long double u = x87::ExpM1(2.0L * a);
    r = u / (u + 2.0L);
  }
  return RoundToDouble(std::signbit(x) ? -r : r);
}

double Sqrt(double x) {
  if (x < 0.0) FailDomain();
  return RoundToDouble(x87::Sqrt(x));
}

double Abs(double x) { return std::fabs(x); }

double Exp(double x) {
  if (!(x < kExpOverflow && x > kExpUnderflow)) FailRange();
  return RoundToDouble(x87::Exp(x));
}

void CheckLogArgument(double x) {
  if (!(x > 0.0) || std::isinf(x)) FailDomain();  // singularity, domain error, overflow
}

double Log(double x) {
  CheckLogArgument(x);
  return RoundToDouble(ExtendedLog(x));
}

double Log10(double x) {
  CheckLogArgument(x);
  return RoundToDouble(ExtendedLog10(x));
}

// Rounds an extended result to double, failing when it lies outside the normal range.
double CheckedPowerResult(long double r) {
  long double magnitude = r < 0 ? -r : r;
  if (magnitude > kLargestDouble) FailRange();
  if (magnitude < kSmallestNormal) FailRange();
  return RoundToDouble(r);
}

// std::ilogb of a finite non-zero double: for a normal one, read from its exponent field
// without the call.
int BinaryExponent(double x) {
  const auto field = static_cast<int>((std::bit_cast<uint64_t>(x) >> 52) & 0x7FF);
  return field != 0 ? field - 1023 : std::ilogb(x);
}

// base^n by squaring and multiplying in the type T, each product rounded to T.
template <typename T>
T SquareAndMultiply(T base, uint32_t n) {
  T result = 1;
  T square = base;
  while (n != 0) {
    if (n & 1u) result *= square;
    n >>= 1;
    if (n != 0) square *= square;
  }
  return result;
}

// base^n by squaring and multiplying at extended precision, for |n| < 4096 and results far
// from the extended range; an underflowing result becomes zero or subnormal.
double IntegerPower(double base, int32_t n) {
  long double result = SquareAndMultiply<long double>(
      base, n < 0 ? static_cast<uint32_t>(-n) : static_cast<uint32_t>(n));
  if (n < 0) result = 1.0L / result;
  return RoundToDouble(result);
}

#if defined(__x86_64__)
// base^n for a small whole exponent n >= 1, computed by the SSE unit where every product the
// squaring and multiplying of IntegerPower forms is exact in a double: n times the significant
// bits of base stay within 53, and the magnitude far inside the range. IntegerPower's products
// are then exact too, and its result is the same double, without any flag. Returns false for
// every other case, left to the full computation.
bool ExactSmallPower(double base, double exponent, double& result) {
  if (!(exponent >= 1.0 && exponent <= 53.0)) return false;  // also NaN
  const auto n = static_cast<uint32_t>(exponent);
  if (n != exponent) return false;
  const uint64_t bits = std::bit_cast<uint64_t>(base);
  const auto field = static_cast<int>((bits >> 52) & 0x7FF);
  if (field == 0 || field == 0x7FF) return false;  // zero, subnormal, infinite or NaN
  const int binary_exponent = field - 1023;
  const int magnitude = binary_exponent < 0 ? -binary_exponent : binary_exponent;
  const int significant_bits = 53 - std::countr_zero(bits | (uint64_t{1} << 52));
  if (static_cast<int>(n) * significant_bits > 53 || static_cast<int>(n) * (magnitude + 1) > 900) {
    return false;
  }
  result = SquareAndMultiply<double>(base, n);
  return true;
}
#endif

}  // namespace

double Power(double base, double exponent) {
#if defined(__x86_64__)
  // The usual "x^2" or "x^3" of a short literal (the SSE unit matching the x87 one).
  double exact;
  if (FpEnvironment::SseMatchesX87() && ExactSmallPower(base, exponent, exact)) return exact;
#endif
  if (base == 0.0) {
    // 0^0 too; and an infinite exponent, as for every other base.
    if (!(exponent > 0.0) || std::isinf(exponent)) FailDomain();
    return std::pow(base, exponent);  // a signed zero
  }
  if (!std::isfinite(base) || !std::isfinite(exponent)) FailDomain();
  bool integral = exponent == std::trunc(exponent);
  if (base < 0.0 && !integral) FailDomain();
  if (integral && std::fabs(exponent) < 4096.0) {
    auto n = static_cast<int32_t>(exponent);
    int binary_exponent = BinaryExponent(base);
    int magnitude = binary_exponent < 0 ? -binary_exponent : binary_exponent;
    if (static_cast<int64_t>(magnitude + 1) * (n < 0 ? -n : n) < 16000) {
      return IntegerPower(base, n);
    }
    // Far outside the double range either way.
    bool grows = (binary_exponent >= 0) == (n > 0);
    if (grows) FailRange();  // overflow
    bool negative = base < 0.0 && (n % 2 != 0);
    return negative ? -0.0 : 0.0;
  }
  // General case: 2^(exponent * log2|base|); an even or odd integer exponent gives the sign.
  long double t = x87::MulLog2(exponent, std::fabs(base));
  if (t > 1025.0L) FailRange();   // overflow
  if (t < -1100.0L) FailRange();  // underflow
  long double r = x87::Exp2(t);
  if (base < 0.0) {
    bool odd = std::fabs(exponent) < kTwoTo53 && std::fmod(exponent, 2.0) != 0.0;
    if (odd) r = -r;
  }
  return CheckedPowerResult(r);
}

constexpr ConstantEntry kConstantTable[kConstantCount] = {
    {kConstantNames[kConstantPi], std::bit_cast<double>(uint64_t{0x400921FB54442D18})},
    {kConstantNames[kConstantE], std::bit_cast<double>(uint64_t{0x4005BF0A8B145769})},
    {kConstantNames[kConstantDeg], std::bit_cast<double>(uint64_t{0x3F91DF46A2529D3A})},
    {kConstantNames[kConstantG], std::bit_cast<double>(uint64_t{0x40239D013A92A305})},
    {kConstantNames[kConstantT0], std::bit_cast<double>(uint64_t{0x4071126666666666})},
    {kConstantNames[kConstantP0], std::bit_cast<double>(uint64_t{0x40F8BCD000000000})},
};

constexpr FunctionEntry kFunctionTable[kFunctionRows] = {
    {kFunctionNames[kFunctionNothing], Nothing},
    {kFunctionNames[kFunctionReverse], Reverse},
    {kFunctionNames[kFunctionFactorial], Factorial},
    {kFunctionNames[kFunctionPercent], Percent},
    {kFunctionNames[kFunctionInt], Int},
    {kFunctionNames[kFunctionCos], Cos},
    {kFunctionNames[kFunctionSin], Sin},
    {kFunctionNames[kFunctionTan], Tan},
    {kFunctionNames[kFunctionAcos], Acos},
    {kFunctionNames[kFunctionAsin], Asin},
    {kFunctionNames[kFunctionAtan], Atan},
    {kFunctionNames[kFunctionCosh], Cosh},
    {kFunctionNames[kFunctionSinh], Sinh},
    {kFunctionNames[kFunctionTanh], Tanh},
    {kFunctionNames[kFunctionSqrt], Sqrt},
    {kFunctionNames[kFunctionAbs], Abs},
    {kFunctionNames[kFunctionExp], Exp},
    {kFunctionNames[kFunctionLog], Log},
    {kFunctionNames[kFunctionLog10], Log10},
    // The rows of DegreeRow.
    {kFunctionNames[kFunctionCos], CosDegrees},
    {kFunctionNames[kFunctionSin], SinDegrees},
    {kFunctionNames[kFunctionTan], TanDegrees},
    {kFunctionNames[kFunctionAcos], AcosDegrees},
    {kFunctionNames[kFunctionAsin], AsinDegrees},
    {kFunctionNames[kFunctionAtan], AtanDegrees},
};

namespace {

// The first four characters of a name packed into one word, the first in the lowest bits and
// zeros after the name's end: the key names are looked up by.
constexpr uint64_t NameHead(std::u16string_view name) {
  uint64_t head = 0;
  for (size_t i = 0; i < name.size() && i < 4; ++i) {
    head |= static_cast<uint64_t>(name[i]) << (16 * i);
  }
  return head;
}

// NameHead of a non-empty name being looked up, read in one or two loads (the word holds the
// first character in its lowest bits). Most names compare in one step by their head.
uint64_t HeadOfText(std::u16string_view name) {
  static_assert(std::endian::native == std::endian::little);
  uint64_t head;
  if (name.size() >= 4) {
    std::memcpy(&head, name.data(), sizeof head);
  } else if (name.size() >= 2) {
    uint32_t first_two;
    std::memcpy(&first_two, name.data(), sizeof first_two);
    head = first_two | (name.size() == 3 ? static_cast<uint64_t>(name[2]) << 32 : 0);
  } else {
    head = name[0];
  }
  return head;
}

// Every name sits alone in a bucket of a table of 64, chosen by a multiplicative hash of its
// head and length (the multiplier was searched for one that separates all 25 names): one
// probe decides a lookup.
constexpr int kNameBucketBits = 6;
constexpr uint64_t kNameHashMultiplier = 0xcd4dba4b216135f5;
constexpr size_t NameBucket(uint64_t head, size_t length) {
  return static_cast<size_t>(((head + length) * kNameHashMultiplier) >> (64 - kNameBucketBits));
}

struct NameKey {
  uint64_t head = 0;
  size_t length = 0;  // 0: an empty bucket
  NameMatch match;
};

struct NameIndex {
  NameKey buckets[size_t{1} << kNameBucketBits];
  bool separates_all = true;  // no two names share a bucket
  constexpr NameIndex() : buckets{} {
    auto add = [this](std::u16string_view name, NameMatch match) {
      NameKey& key = buckets[NameBucket(NameHead(name), name.size())];
      if (key.length != 0) separates_all = false;
      key = NameKey{NameHead(name), name.size(), match};
    };
    for (int32_t i = 0; i < static_cast<int32_t>(kConstantCount); ++i)
      add(kConstantTable[i].name, NameMatch{NameMatch::kConstant, i});
    for (int32_t i = 0; i < static_cast<int32_t>(kFunctionCount); ++i)
      add(kFunctionTable[i].name, NameMatch{NameMatch::kFunction, i});
  }
};

constexpr NameIndex kNameIndex;
static_assert(kNameIndex.separates_all, "two names share a bucket: choose another multiplier");

std::u16string_view MatchedName(const NameMatch& match) {
  return match.kind == NameMatch::kFunction ? kFunctionTable[match.row].name
                                            : kConstantTable[match.row].name;
}

}  // namespace

NameMatch FindName(std::u16string_view name) {
  if (name.empty()) return NameMatch{};
  const uint64_t head = HeadOfText(name);
  const NameKey& key = kNameIndex.buckets[NameBucket(head, name.size())];
  // Names are all distinct: the only candidate is the one in the name's bucket.
  if (key.length != name.size() || key.head != head) return NameMatch{};
  if (name.size() > 4 && MatchedName(key.match).substr(4) != name.substr(4)) return NameMatch{};
  return key.match;
}

}  // namespace vexal

// The engine's own sine, cosine, tangent and arctangent, rounded to double, against the C
// library's extended-precision routines (glibc's are accurate to about one extended ulp, so a
// correctly working engine routine agrees with them almost always, and never by more than one
// double ulp).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/src/logarithm.h"
#include "engine/src/trigonometry.h"

namespace vexal_test {
namespace {

// |a - b| in units of the last place of b.
double UlpsApart(double a, double b) {
  if (a == b) return 0.0;
  const double ulp = std::nextafter(std::fabs(b), INFINITY) - std::fabs(b);
  return std::fabs(a - b) / ulp;
}

struct Routine {
  const char* name;
  long double (*engine)(double);
  long double (*reference)(long double);
};

const Routine kRoutines[] = {
    {"sin", vexal::ExtendedSin, [](long double x) { return sinl(x); }},
    {"cos", vexal::ExtendedCos, [](long double x) { return cosl(x); }},
    {"tan", vexal::ExtendedTan, [](long double x) { return tanl(x); }},
    {"atan", vexal::ExtendedAtan, [](long double x) { return atanl(x); }},
    {"log", vexal::ExtendedLog, [](long double x) { return logl(x); }},
    {"log10", vexal::ExtendedLog10, [](long double x) { return log10l(x); }},
};

// Arguments over many magnitudes, both signs, and the doubles next to multiples of pi/2 up to
// the limits of the short and the exact argument reduction.
std::vector<double> Arguments() {
  std::mt19937_64 random(20261216);
  std::uniform_real_distribution<double> exponent(-30.0, 40.0);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<double> args;
  for (int i = 0; i < 20000; ++i) {
    double x = std::exp2(exponent(random)) * unit(random);
    args.push_back(i % 2 ? -x : x);
  }
  for (double k : {1.0, 2.0, 3.0, 7.0, 100.0, 12345.0, 341782637.0, 341782638.0, 1e12}) {
    double x = k * 1.5707963267948966;
    for (int step = -3; step <= 3; ++step) {
      double y = x;
      for (int s = 0; s < std::abs(step); ++s) y = std::nextafter(y, step < 0 ? 0.0 : INFINITY);
      args.push_back(y);
    }
  }
  for (double x : {0.0, 0.125, 0.0625, 0.9375, 1.0, 1.0625, 8.0, 1e300}) args.push_back(x);
  // Near 1 from both sides, at the halving point 1.5, tiny, subnormal and huge numbers.
  for (double x : {1.0, 1.5, 0.75, 2.0, 0.5, 4.9e-324, 2.2e-308, 1e-300, 1.7976931348623157e308}) {
    double below = x;
    double above = x;
    for (int step = 0; step < 4; ++step) {
      below = std::nextafter(below, 0.0);
      above = std::nextafter(above, INFINITY);
      args.push_back(below);
      args.push_back(above);
    }
  }
  for (int i = 1; i < 2000; ++i) args.push_back(1.0 + i * 1e-5);
  for (int i = 1; i < 2000; ++i) args.push_back(1.0 - i * 1e-5);
  return args;
}

// The arguments each routine is made for: finite |x| < 2^53 for sine, cosine and tangent,
// every x for the arctangent, finite x > 0 for the logarithms.
bool Applies(const Routine& routine, double x) {
  if (routine.engine == vexal::ExtendedAtan) return true;
  if (routine.engine == vexal::ExtendedLog || routine.engine == vexal::ExtendedLog10) {
    return x > 0.0 && std::isfinite(x);
  }
  return std::fabs(x) < 9007199254740992.0;
}

TEST(MathAccuracyTest, RoutinesAgreeWithExtendedLibraryWithinOneUlp) {
  const std::vector<double> args = Arguments();
  for (const Routine& routine : kRoutines) {
    int differing = 0;
    int checked = 0;
    for (double x : args) {
      if (!Applies(routine, x)) continue;
      const double got = static_cast<double>(routine.engine(x));
      const double want = static_cast<double>(routine.reference(x));
      ++checked;
      if (got == want) continue;
      ++differing;
      EXPECT_LE(UlpsApart(got, want), 1.0) << routine.name << "(" << x << ")";
    }
    // Differences can only come from results within about an extended ulp of a rounding
    // boundary, a few in a thousand at most.
    EXPECT_LT(differing, checked / 200) << routine.name;
  }
}

TEST(MathAccuracyTest, ExactValues) {
  EXPECT_EQ(static_cast<double>(vexal::ExtendedAtan(0.0)), 0.0);
  EXPECT_TRUE(std::signbit(static_cast<double>(vexal::ExtendedAtan(-0.0))));
  EXPECT_EQ(static_cast<double>(vexal::ExtendedAtan(1.0)), 0.7853981633974483);
  EXPECT_EQ(static_cast<double>(vexal::ExtendedAtan(INFINITY)), 1.5707963267948966);
  EXPECT_EQ(static_cast<double>(vexal::ExtendedAtan(-INFINITY)), -1.5707963267948966);
  EXPECT_TRUE(std::isnan(static_cast<double>(vexal::ExtendedAtan(NAN))));
  EXPECT_EQ(static_cast<double>(vexal::ExtendedSin(0.0)), 0.0);
  EXPECT_EQ(static_cast<double>(vexal::ExtendedCos(0.0)), 1.0);
  EXPECT_EQ(static_cast<double>(vexal::ExtendedLog(1.0)), 0.0);
  EXPECT_EQ(static_cast<double>(vexal::ExtendedLog10(1000.0)), 3.0);
  EXPECT_EQ(static_cast<double>(vexal::ExtendedLog10(1e-300)), -300.0);
  EXPECT_EQ(static_cast<double>(vexal::ExtendedLog(2.0)), 0.6931471805599453);
}

}  // namespace
}  // namespace vexal_test

// Behaviour of the expression engine through its exported entry points.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

#include "engine_binding.h"

namespace vexal_test {
namespace {

// The value handed in as the error result. A failure is recognised by getting exactly these bits
// back, so no successful case may produce this number. It is finite, which lets the tests that use
// plain EXPECT_EQ compare it; a NaN would never equal itself.
const double kErr = std::bit_cast<double>(uint64_t{0x59ABC3A7C0EE5450});
const double kInf = std::numeric_limits<double>::infinity();
const double kPi = 3.141592653589793;
const double kE = 2.718281828459045;

struct Case {
  const char* text;
  std::optional<double> expected;  // nullopt: the evaluation fails
};
constexpr std::nullopt_t kFails = std::nullopt;

// Runs every case through EvalW with kErr and compares bits, not values. That makes the tests
// exact to the last digit and tells the two zeros apart: {"-0", 0.0} passes only for positive
// zero. The checks are non-fatal, so one wrong case doesn't hide those after it, and the group
// name marks where a message came from.
void ExpectCases(const char* group, std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    double got = EvalW(c.text, kErr);
    if (!c.expected) {
      EXPECT_EQ(std::bit_cast<uint64_t>(got), std::bit_cast<uint64_t>(kErr))
          << group << ": \"" << c.text << "\" should fail but gave " << got;
    } else {
      EXPECT_EQ(std::bit_cast<uint64_t>(got), std::bit_cast<uint64_t>(*c.expected))
          << group << ": \"" << c.text << "\" gave " << got << ", expected " << *c.expected;
    }
  }
}

TEST(EngineTest, EmptyAndBlankTextsFail) {
  ExpectCases("empty", {{"", kFails}, {"   ", kFails}, {"\t\n", kFails}, {"()", kFails}});
}

// Signs before an operand stack up: "2--3" is 2-(-3) = 5 and "+-+3" is -3. Two operands side by
// side multiply, so "2 3" is 6. A binary operator with no operand on one side fails, as does a
// sign that is followed by an operator or by nothing.
TEST(EngineTest, SignsAndOperatorSequences) {
  ExpectCases("signs", {
                           {"2+-3", -1.0},
                           {"2--3", 5.0},
                           {"--3", 3.0},
                           {"+-+3", -3.0},
                           {"2*-3", -6.0},
                           {"2 3", 6.0},
                           {"2+*3", kFails},
                           {"*2", kFails},
                           {"2^", kFails},
                           {"2+", kFails},
                           {"-", kFails},
                           {"-*2", kFails},
                           {"-!", kFails},
                           {"5-3", 2.0},
                           {"1-2-3", -4.0},
                       });
}

// An exponent letter counts only when digits follow it: "1e" is read as 1 times the constant e,
// and "2e+x" fails on the unknown x. "1e5.5" gives 100000, not the 50000 that multiplying 1e5 by
// .5 would give. Literals beyond the double range become infinity or zero instead of failing.
TEST(EngineTest, NumberLiterals) {
  ExpectCases("numbers", {
                             {"1.5e3", 1500.0},
                             {"1.5E+3", 1500.0},
                             {"1.5d3", 1500.0},
                             {"1.5D-3", 0.0015},
                             {"1e", 1.0 * kE},
                             {"2e+x", kFails},
                             {"1.2.3", kFails},
                             {"1e5.5", 100000.0},
                             {".5", 0.5},
                             {"5.", 5.0},
                             {".", 0.0},
                             {"1e999", kInf},
                             {"-1e999", -kInf},
                             {"1e-400", 0.0},
                             {"4.9e-324", 4.9e-324},
                             {"0.1", 0.1},
                             {"123456789012345678901234567890", 1.2345678901234568e29},
                         });
}

// Names are case-sensitive and matched whole, so "pie" fails while "pi e" is a product. A comma is
// not a decimal separator: "1,5" is 5, not 1.5. In "-,3" the comma makes the pending minus
// disappear, giving 3. The é case is split into two literals because "\xA93" would be taken as one
// hex escape that swallows the 3.
TEST(EngineTest, NamesAndIgnoredCharacters) {
  ExpectCases("names", {
                           {"pi", kPi},
                           {"PI", kFails},
                           {"Pi", kFails},
                           {"pie", kFails},
                           {"pi e", kPi * kE},
                           {"sin.5", kFails},
                           {"sin .5", 0.479425538604203},
                           {"log10 100", 2.0},
                           {"1,5", 5.0},
                           {"a=2", kFails},
                           {"2\xC3\xA9", kFails},   // 2é
                           {"2 \xC3\xA9", kFails},  // 2 é
                           {"2+ \xC3\xA9"
                            "3",
                            5.0},  // 2+ é3
                           {"-,3", 3.0},
                           {"1\r+2", 3.0},
                           {"sin,1", kFails},
                           {"sin", kFails},
                           {"sin*2", kFails},
                           {"_x", kFails},
                       });
}

TEST(EngineTest, PostfixAfterAnIgnoredCharacterAppliesToTheOperandBeforeIt) {
  // The operand before the ignored character is wrapped, so what it feeds (a power, a
  // reciprocal) takes the wrapped value; the unwrapped one would fail or differ.
  ExpectCases("postfix after ignored", {
                                           {"(-1)^.1,!", -1.0},
                                           {"1/0,!", 1.0},
                                           {"2^3^.5;!", 2.0 * 2.0 * 2.0},
                                           {"(-8)^100=%", -8.0},
                                           {"4/(2-2)\r!", 4.0},
                                       });
}

// The two "deg" lines pin one value by its bits and by its decimal form. The constant carries 15
// significant digits, which is why "180deg" is expected to be 3.141592653589794 and not kPi.
TEST(EngineTest, ConstantsHaveTheirExactValues) {
  ExpectCases("constants", {
                               {"pi", std::bit_cast<double>(uint64_t{0x400921FB54442D18})},
                               {"e", std::bit_cast<double>(uint64_t{0x4005BF0A8B145769})},
                               {"deg", std::bit_cast<double>(uint64_t{0x3F91DF46A2529D3A})},
                               {"deg", 0.0174532925199433},
                               {"g", 9.80665},
                               {"T0", 273.15},
                               {"P0", 101325.0},
                               {"180deg", 3.141592653589794},
                           });
}

TEST(EngineTest, FunctionArgumentsAndPowers) {
  // These references come from the engine itself, so the cases below check how an argument is
  // grouped, not how accurate sin is. A power after the argument belongs to the argument:
  // "sin(2)^2" is sin 4. A power at the name applies to the result with its sign: "-sin^2 1" is
  // (-sin 1)^2, hence positive. An implied product ends the argument: "sin 2pi" is (sin 2)*pi.
  const double sin1 = EvalW("sin 1", kErr);
  const double sin4 = EvalW("sin 4", kErr);
  ExpectCases("functions", {
                               {"sin 2pi", EvalW("sin 2", kErr) * kPi},
                               {"sin 3!", EvalW("sin 6", kErr)},
                               {"sin(2)^2", sin4},
                               {"sin 2^2", sin4},
                               {"sin^2 1", sin1 * sin1},
                               {"-sin^2 1", sin1 * sin1},
                               {"sin^2^2 1", EvalW("(sin 1)^4", kErr)},
                               {"sin(30deg)", EvalW("sin(30*deg)", kErr)},
                               {"sin 30deg", EvalW("sin 30", kErr) * 0.0174532925199433},
                               {"2 sin 1", 2 * sin1},
                               {"sin -1", -sin1},
                               {"-sin 1", -sin1},
                           });
}

// Postfix operators apply from left to right: "3!!" is 6! = 720 and "3!%" is 6/100. They bind
// tighter than a power, so "2^3!" is 2^6 = 64. They also take the sign with the operand: "-3!" is
// (-3)!, which is 1, and not -6.
TEST(EngineTest, PostfixOperators) {
  ExpectCases("postfix", {
                             {"3!!", 720.0},
                             {"3!%", 0.06},
                             {"2^3!", 64.0},
                             {"-3!", 1.0},
                             {"-5%", -0.05},
                             {"50%", 0.5},
                             {"35%", 0.35},
                             {"!3", kFails},
                             {"%", kFails},
                             {"5 !", 120.0},
                         });
}

// Bars nest only with a bracket between them: "|(|-3|)|" gives 3, while "||3||" and "|2-|3||"
// fail. Each opening bracket needs its own closing one, and "|)|" shows that a bar can't be paired
// across a stray bracket. A bracket next to an operand multiplies, as in "2(3)".
TEST(EngineTest, BracketsAndBars) {
  ExpectCases("brackets", {
                              {"|-2|", 2.0},
                              {"|2-|3||", kFails},
                              {"|(|-3|)|", 3.0},
                              {"||3||", kFails},
                              {"(|2|", kFails},
                              {"((1+2))", 3.0},
                              {"(-(1+2))", -3.0},
                              {"(1+2", kFails},
                              {"1+2)", kFails},
                              {")", kFails},
                              {"|)|", kFails},
                              {"2(3)", 6.0},
                              {"(1)(2)", 2.0},
                              {"3(4)", 12.0},
                              {"-|-2|", -2.0},
                          });
}

// Powers fold from the right, 2^3^2 = 2^9 = 512, and division from the left, 8/2/2 = 2. A minus
// before a power covers the whole power: "1/-2^2" is 1/-4 and "2^-3^2" is 2^-9. An implied product
// binds looser than a power, so "2^3 3" is 8*3 = 24.
TEST(EngineTest, StructureAndFoldOrder) {
  ExpectCases("structure",
              {
                  {"2*3", 6.0},      {"8/2/2", 2.0},     {"2^3^2", 512.0},
                  {"(2^3)^2", 64.0}, {"2^-1", 0.5},      {"-2^2", -4.0},
                  {"(-2)^2", 4.0},   {"2-3^2", -7.0},    {"2*-3^2", -18.0},
                  {"1/-2^2", -0.25}, {"1/(-2)^2", 0.25}, {"8/2^2", 2.0},
                  {"-2", -2.0},      {"2^-3^2", 0x1p-9}, {"1/2^-3^2", 512.0},
                  {"1+2+3", 6.0},    {"2 3 4", 24.0},    {"0.1+0.2", 0.30000000000000004},
                  {"-0", 0.0},       {"0*-1", 0.0},      {"2^3 3", 24.0},
              });
}

// A "-" before an operand inside a power chain negates all of the chain from that operand on,
// as it negates a chain at the start of a term: a^-b^c is a^-(b^c). Each chain stands in every
// place a chain can stand, read by the direct pass and by the general reader (a "," sends the
// text there, inside a long list too), and gives there what its bracketed form gives; where the
// value is exact, that value.
TEST(EngineTest, MinusInsideAPowerChainNegatesTheRestOfIt) {
  struct Chain {
    const char* base;
    const char* links;      // the chain after its base
    const char* bracketed;  // the same links with the reading written out
    // An empty value here doesn't mean failure, as it does in Case. It means that the chain is
    // checked only against its bracketed form.
    std::optional<double> value;
  };
  const Chain kChains[] = {
      {"2", "^-3^2", "^(-(3^2))", 0x1p-9},
      {"2", "^-1^2", "^(-(1^2))", 0.5},
      {"2", "^-3^2^0.5", "^(-(3^(2^0.5)))", std::nullopt},
      {"2", "^3^-1^2", "^(3^(-(1^2)))", std::nullopt},
      {"2", "^-2^-1^2", "^(-(2^(-(1^2))))", std::nullopt},
      {"2", "^-(3)^2", "^(-((3)^2))", 0x1p-9},
      {"2", "^- 3 ^ 2", "^(-(3^2))", 0x1p-9},
      {"2", "^--3^2", "^(3^2)", 512.0},
      {"2", "^-pi^0", "^(-(pi^0))", 0.5},
      {"4", "^-sqrt 4^-1^2", "^(-(sqrt(4^(-(1^2)))))", std::nullopt},
      {"2", "^-3!^2", "^((-3)!^2)", 2.0},  // the "!" takes the sign: no minus before a power
      {"2", "^-3", "^(-3)", 0.125},
      {"2", "^-0^2", "^(-(0^2))", 1.0},
      {"0.5", "^-2^-1^3", "^(-(2^(-(1^3))))", std::nullopt},
  };
  std::string ones = "1";
  // Builds a sum of 41 ones to act as the long list in front of a chain.
  for (int i = 0; i < 40; ++i) ones += "+1";
  // Where a chain can stand, as a prefix and a suffix around it (the function's power prefix
  // takes the base as its argument), and what the place makes of the chain's value.
  struct Place {
    std::string before;
    std::string after;
    bool prefix;  // the links are written at the function's name, before the base
    // Maps the chain's stated value to the result of the whole text. Null skips that check for the
    // place and leaves only the comparison with the bracketed form.
    double (*of)(double);
  };
  const auto same = [](double v) { return v; };
  const auto reciprocal = [](double v) { return 1 / v; };
  const Place kPlaces[] = {
      {"", "", false, same},
      {"", ",", false, same},
      {"(", ")", false, same},
      {"(", ",)", false, same},
      {"|", "|", false, same},
      {"-", "", false, nullptr},
      {"1/", "", false, reciprocal},
      {"1/", ",", false, reciprocal},
      {"abs ", "", false, same},
      {"abs ", ",", false, same},
      {"abs", "", true, same},
      {"1/abs", "", true, reciprocal},
      {"3^", "", false, nullptr},
      {ones + "+", ",", false, nullptr},
      {ones + "/", ",", false, nullptr},
  };
  for (const Chain& chain : kChains) {
    for (const Place& place : kPlaces) {
      // Writes the links either after the base or at the function's name. With base "2" and links
      // "^-1^2", the place "1/" gives "1/2^-1^2" and the prefix place "1/abs" gives "1/abs^-1^2
      // 2".
      const auto text = [&](const char* links) {
        return place.prefix ? place.before + links + " " + chain.base + place.after
                            : place.before + chain.base + links + place.after;
      };
      const double got = EvalW(text(chain.links), kErr);
      const double expected = EvalW(text(chain.bracketed), kErr);
      // Guards the comparison that follows. If both forms failed, both would return kErr and count
      // as equal.
      EXPECT_NE(std::bit_cast<uint64_t>(expected), std::bit_cast<uint64_t>(kErr))
          << text(chain.bracketed);
      EXPECT_EQ(std::bit_cast<uint64_t>(got), std::bit_cast<uint64_t>(expected))
          << "\"" << text(chain.links) << "\" gave " << got << ", \"" << text(chain.bracketed)
          << "\" " << expected;
      // Anchors the result to a number, since two forms misread in the same way would still agree.
      // The stated values are powers of two, so the reciprocal is exact: 2^-9 under "1/" must give
      // 512.
      if (chain.value && place.of != nullptr) {
        EXPECT_EQ(got, place.of(*chain.value)) << text(chain.links);
      }
    }
  }
  // Every other place of a sign keeps its reading.
  ExpectCases("signs around powers", {
                                         {"-2^2", -4.0},
                                         {"-2^-3^2", -0x1p-9},
                                         {"2*-3^2", -18.0},
                                         {"1/-2^2", -0.25},
                                         {"-2^-3", -0.125},
                                         {"(-2)^-3^2", -0x1p-9},
                                         {"-sin^-1^2 1", EvalW("(-sin 1)^-1", kErr)},
                                         {"sin^2^-1 1", EvalW("(sin 1)^0.5", kErr)},
                                     });
}

// A chain nests one level deeper per link, a "-" inside it included: a chain of links up to
// the bound is read, a longer one fails (at a function's name and in a divisor too), and a very
// long one fails as soon as it passes the bound.
TEST(EngineTest, PowerChainsWithMinusSignsKeepTheNestingBound) {
  // Every third link, starting with the first, carries a minus. As 1 to any power here is 1, the
  // exponent after the first sign stays 1 however long the chain is. The text "2" plus the chain
  // is therefore 2^-1 = 0.5, and a different result can only come from how the chain is read.
  const auto chain = [](int links) {
    std::string text;
    for (int i = 0; i < links; ++i) text += i % 3 == 0 ? "^-1" : "^1";
    return text;
  };
  for (const char* tail : {"", ","}) {
    EXPECT_EQ(EvalW("2" + chain(150) + tail, kErr), 0.5) << tail;
    EXPECT_EQ(EvalW("1/2" + chain(150) + tail, kErr), 2.0) << tail;
    EXPECT_EQ(EvalW("abs" + chain(150) + " 2" + tail, kErr), 0.5) << tail;
    EXPECT_EQ(EvalW("abs 2" + chain(150) + tail, kErr), 0.5) << tail;
    // 250 links lie just past the bound, and 100000 are enough to exhaust the stack if the reader
    // kept recursing.
    for (int links : {250, 100000}) {
      EXPECT_EQ(EvalW("2" + chain(links) + tail, kErr), kErr) << links << tail;
      EXPECT_EQ(EvalW("1/2" + chain(links) + tail, kErr), kErr) << links << tail;
      EXPECT_EQ(EvalW("abs" + chain(links) + " 2" + tail, kErr), kErr) << links << tail;
      EXPECT_EQ(EvalW("abs 2" + chain(links) + tail, kErr), kErr) << links << tail;
    }
  }
}

// A divisor that is a power of two has an exact reciprocal, down to the smallest normal
// divisor; beyond the range ends the reciprocal is rounded or overflows.
TEST(EngineTest, DivisionByPowersOfTwo) {
  // The cases walk to the ends of the range. 1/2^1023 is a subnormal that a double still holds
  // exactly. 2^-1024 is a valid divisor too, but its reciprocal 2^1024 is larger than the largest
  // double, so that division fails.
  ExpectCases("powers of two", {
                                   {"3/0.5", 6.0},
                                   {"1/-8", -0.125},
                                   {"-0.75/-0.25", 3.0},
                                   {"1/2^-1022", std::ldexp(1.0, 1022)},
                                   {"1/2^1022", std::ldexp(1.0, -1022)},
                                   {"1/2^1023", std::ldexp(1.0, -1023)},
                                   {"1/2^-1023", std::ldexp(1.0, 1023)},
                                   {"1/2^-1024", kFails},
                               });
}

// An operation on finite numbers that overflows fails, as 1e200*1e200 does, but infinity itself
// may pass through: 1e999*1e999 stays infinite. Forms with no defined value, such as infinity
// minus infinity or infinity times 0, fail. "1/4.9e-324" fails through overflow although its
// divisor isn't zero.
TEST(EngineTest, ArithmeticFailures) {
  ExpectCases("failures", {
                              {"1e200*1e200", kFails},
                              {"1e999-1e999", kFails},
                              {"1e999*0", kFails},
                              {"1e999*1e999", kInf},
                              {"0^0", kFails},
                              {"0^2", 0.0},
                              {"5^0", 1.0},
                              {"0^-1", kFails},
                              // An infinite exponent fails for every base, 0 included.
                              {"0^1e999", kFails},
                              {"0^-1e999", kFails},
                              {"2^1e999", kFails},
                              {"sin(0)*1/0", kFails},
                              {"1/4.9e-324", kFails},
                              {"1e308+1e308", kFails},
                          });
}

// "int" cuts toward zero and keeps 32 bits: 3e9 - 2^32 = -1294967296. For 1e19, which is outside
// the signed 64-bit range, and for infinity it gives 0. Whole and fractional exponents differ at
// the low end: "10^-400" is 0, but "10^-400.5" fails. "exp -710" fails as well, though its true
// value would fit a subnormal double.
TEST(EngineTest, BuiltinFunctions) {
  ExpectCases("builtins", {
                              {"reverse 0", kFails},
                              {"1/0", kFails},
                              {"1/-0", kFails},
                              {"reverse 4", 0.25},
                              {"nothing 5", 5.0},
                              {"factorial 5", 120.0},
                              {"5!", 120.0},
                              {"5.9!", 120.0},
                              {"3.5!", 6.0},
                              {"0!", 1.0},
                              {"1!", 1.0},
                              {"170!", 7.257415615307994e306},
                              {"171!", kFails},
                              {"1e999!", kFails},
                              {"percent 50", 0.5},
                              {"int -2.7", -2.0},
                              {"int 2.7", 2.0},
                              {"int 3e9", -1294967296.0},
                              {"int 1e19", 0.0},
                              {"int 1e999", 0.0},
                              {"sqrt -4", kFails},
                              {"sqrt -0", 0.0},
                              {"sqrt 2", 1.4142135623730951},
                              {"log 0", kFails},
                              {"log -1", kFails},
                              {"log 1e999", kFails},
                              {"log e", 1.0},
                              {"log10 1000", 3.0},
                              {"acos 2", kFails},
                              {"asin -1.5", kFails},
                              {"asin 1", kPi / 2},
                              {"acos -1", kPi},
                              {"atan 1e999", kPi / 2},
                              {"tanh 1e999", 1.0},
                              {"tanh -1e999", -1.0},
                              {"abs -1e999", kInf},
                              {"sin 1e16", kFails},
                              {"sin 9007199254740992", kFails},
                              {"cos 1e999", kFails},
                              {"cosh 710.4755859375", kFails},
                              {"sinh -710.4755859375", kFails},
                              {"cosh 0", 1.0},
                              {"sinh 0", 0.0},
                              {"exp 709", 8.218407461554972e307},
                              {"exp 710", kFails},
                              {"exp -700", 9.85967654375977e-305},
                              {"exp -710", kFails},
                              {"exp -1000", kFails},
                              {"exp 0", 1.0},
                              {"exp 1", kE},
                              {"(-8)^(1/3)", kFails},
                              {"(-8)^3", -512.0},
                              {"2^0.5", 1.4142135623730951},
                              {"2^1024", kFails},
                              {"2^-1074", 4.9406564584124654e-324},
                              {"10^-400", 0.0},
                              {"10^-400.5", kFails},
                              {"1e999^2", kFails},
                              {"2^1e999", kFails},
                          });
  // Together with the failing "sin 9007199254740992" (2^53) above, this places the limit for the
  // argument between 1e15 and 2^53. Only success is checked, not the value.
  EXPECT_NE(EvalW("sin 1e15", kErr), kErr);
}

// n! is the product 2 × 3 × … × n (over the whole part of n), each step computed at extended
// precision and rounded to double; it fails once the product leaves the double range.
TEST(EngineTest, FactorialIsTheRoundedProductOfItsFactors) {
  // The volatile store forces each step down to double. Without it a compiler could carry extended
  // precision from one step to the next, and the last bits would differ from the engine's.
  volatile double product = 1.0;
  bool fails = false;
  for (int n = 0; n <= 172; ++n) {
    // Overflow may be unmasked here (a failed evaluation leaves it so): it is detected first.
    const long double exact = static_cast<long double>(product) * (n >= 2 ? n : 1);
    // Once set, the flag stays set and the product is frozen. 170! is about 7.26e306; times 171 it
    // is about 1.24e309, above the largest double. So 171 and 172 must both return kErr.
    if (exact > std::numeric_limits<double>::max()) fails = true;
    if (!fails) product = exact;
    // The second text has a fraction that must be dropped before the product is formed, so "5.75!"
    // has to match "5!" bit for bit.
    for (const std::string& text : {std::to_string(n) + "!", std::to_string(n) + ".75!"}) {
      const double got = EvalW(text.c_str(), kErr);
      EXPECT_EQ(std::bit_cast<uint64_t>(got), std::bit_cast<uint64_t>(fails ? kErr : product))
          << text;
    }
  }
  // The whole part of -2.5 is -2 and that of 1.999 is 1. Neither leaves a factor from 2 upwards,
  // so the product stays 1.
  ExpectCases("factorial", {{"-2.5!", 1.0}, {"1.999!", 1.0}, {"1e300!", kFails}});
}

// b^n for a whole n is the product of squares of b, each step computed at extended precision,
// rounded to double at the end: exact for bases of few significant bits (short literals), and
// rounded once more for the others.
TEST(EngineTest, PowerByAWholeExponentIsTheRoundedProductOfSquares) {
  for (const char* base_text : {"3", "12.5", "-2.5", "0.75", "4.75", "1.5", "65536", "0.5", "-1",
                                "1.08", "8.4", "0.1", "-1.0000001", "1024.125", "0.001"}) {
    const double base = std::strtod(base_text, nullptr);
    for (unsigned n = 1; n <= 60; ++n) {
      long double product = 1.0L;
      long double square = base;
      // Goes through the bits of n from the lowest. For n = 5, binary 101, the product takes b,
      // skips b^2 and takes b^4, which gives b^5. The loop leaves before squaring again, so no
      // square beyond the highest bit is computed. The order of the multiplications matters
      // because each one rounds.
      for (unsigned remaining = n;;) {
        if (remaining & 1u) product *= square;
        remaining >>= 1;
        if (remaining == 0) break;
        square *= square;
      }
      // Rounds once, from extended precision to double; volatile makes sure that no extra bits
      // survive into the comparison.
      volatile double expected = static_cast<double>(product);
      // The brackets keep a negative base together. Without them "-2.5^2" would be read as
      // -(2.5^2) = -6.25 instead of 6.25.
      const std::string text = "(" + std::string(base_text) + ")^" + std::to_string(n);
      const double got = EvalW(text.c_str(), kErr);
      EXPECT_EQ(std::bit_cast<uint64_t>(got), std::bit_cast<uint64_t>(expected)) << text;
    }
  }
}

TEST(EngineTest, ErrorValueComesBackBitForBit) {
  // The list includes values that a plain comparison can't check: NaN is unequal to itself, and
  // -0.0 equals 0.0. The -0.0 must come back with its sign, although a computed result never keeps
  // a negative zero in these tests.
  for (double error_value : {kErr, -0.0, 1.0, kInf, std::numeric_limits<double>::quiet_NaN()}) {
    double got = EvalW("1/0", error_value);
    EXPECT_EQ(std::bit_cast<uint64_t>(got), std::bit_cast<uint64_t>(error_value));
  }
}

// The order of the calls is the test. Each failure is followed by a text that must succeed, so
// state left behind by the failure would show up. "1e999" has to give infinity right after a
// failed root, and 0.1+0.2 must still round as usual.
TEST(EngineTest, NextEvaluationRunsNormallyAfterAFailure) {
  EXPECT_EQ(EvalW("1e200*1e200", kErr), kErr);
  EXPECT_EQ(EvalW("2+2", kErr), 4.0);
  EXPECT_EQ(EvalW("sqrt -1", kErr), kErr);
  EXPECT_EQ(EvalW("1e999", kErr), kInf);
  EXPECT_EQ(EvalW("0.1+0.2", kErr), 0.30000000000000004);
}

TEST(EngineTest, NegativeZeroResultIsPositiveZero) {
  for (const char* text : {"-0", "0*-1", "-sin 0", "-0*5"}) {
    double got = EvalW(text, kErr);
    // Compares bits because -0.0 == 0.0 is true and would let a negative zero pass.
    EXPECT_EQ(std::bit_cast<uint64_t>(got), 0u) << text;
  }
}

TEST(EngineTest, NarrowEntryPoints) {
  const EngineExports& e = Engine();
  // ASSERT ends the test here if an export wasn't found, before the calls below go through a null
  // pointer.
  ASSERT_NE(e.eval_a, nullptr);
  ASSERT_NE(e.eval, nullptr);
  EXPECT_EQ(e.eval_a("", kErr), kErr);
  EXPECT_EQ(e.eval("", kErr), kErr);
  EXPECT_EQ(e.eval_a(nullptr, kErr), kErr);
  EXPECT_EQ(e.eval_a("2+3", kErr), 5.0);
  // An assignment isn't accepted: the same "2pi" that evaluates alone on the next line fails
  // behind "r =".
  EXPECT_EQ(e.eval("r = 2pi", kErr), kErr);
  EXPECT_EQ(e.eval("2pi", kErr), 2 * kPi);
  // Goes to the export directly, since EvalW builds a string first and can't pass a null text.
  EXPECT_EQ(Engine().eval_w(nullptr, kErr), kErr);
}

TEST(EngineTest, ExcessiveNestingFailsInsteadOfOverflowingTheStack) {
  // Far beyond the nesting bound. Each text below reaches this depth by another route: brackets,
  // bars, postfix operators, powers and function names. A route without its own depth check could
  // run out of stack and end the whole test process.
  const size_t kDeep = 100000;
  EXPECT_EQ(EvalW(std::string(kDeep, '('), kErr), kErr);
  EXPECT_EQ(EvalW(std::string(kDeep, '(') + "1" + std::string(kDeep, ')'), kErr), kErr);
  EXPECT_EQ(EvalW(std::string(kDeep, '|'), kErr), kErr);
  EXPECT_EQ(EvalW("1" + std::string(kDeep, '!'), kErr), kErr);
  EXPECT_EQ(EvalW("1," + std::string(kDeep, '%'), kErr), kErr);
  std::string tower = "1";
  // The tower would be worth 1 if it were read in full, so an error result can only come from its
  // depth.
  for (size_t i = 0; i < kDeep; ++i) tower += "^1";
  EXPECT_EQ(EvalW(tower, kErr), kErr);
  std::string functions;
  for (size_t i = 0; i < kDeep; ++i) functions += "sin ";
  EXPECT_EQ(EvalW(functions + "1", kErr), kErr);
  // Moderate nesting still works, up to the bound of 200 levels.
  EXPECT_EQ(EvalW(std::string(50, '(') + "1" + std::string(50, ')'), kErr), 1.0);
  EXPECT_EQ(EvalW(std::string(200, '(') + "1" + std::string(200, ')'), kErr), 1.0);
  // With the line above, this fixes the bound exactly: 200 bracket levels are read and one more
  // fails.
  EXPECT_EQ(EvalW(std::string(201, '(') + "1" + std::string(201, ')'), kErr), kErr);
}

TEST(EngineTest, LongSumsEvaluateInOrder) {
  // The length of a flat sum must not count as nesting: 200000 additions, far more than the 200
  // levels allowed, still give 1 + 200000 = 200001.
  std::string sum = "1";
  for (int i = 0; i < 200000; ++i) sum += "+1";
  EXPECT_EQ(EvalW(sum, kErr), 200001.0);
  std::string product = "1";
  for (int i = 0; i < 100000; ++i) product += "*1.0000001";
  // The product is about e^0.01, or 1.01. Rounding builds up over 100000 steps, so the test asks
  // only that the evaluation succeeds.
  EXPECT_NE(EvalW(product, kErr), kErr);
}

}  // namespace
}  // namespace vexal_test

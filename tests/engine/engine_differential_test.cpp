// The library's results against the reference pipeline, bit for bit, on random expressions:
// the well-formed ones of the golden file's generator, damaged copies of them, and long texts
// (sums, products and mixed chains of many thousand operands, deep nesting near the bound, long
// lists inside brackets, bars and function arguments, alone or between deep nesting).
//
// VEXAL_DIFFERENTIAL_COUNT sets how many expressions are compared (default below) and
// VEXAL_DIFFERENTIAL_SEED the random seed, for long runs by hand.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "common/text/wide_text.h"
#include "engine_binding.h"
#include "fp_control_snapshot.h"
#include "reference/reference_pipeline.h"
#include "vexal_names.h"

namespace vexal_test {
namespace {

const double kErr = std::bit_cast<double>(uint64_t{0x59ABC3A7C0EE5450});

#ifdef _WIN32
constexpr long long kDefaultCount = 4000;  // the 32-bit build runs emulated here
#else
constexpr long long kDefaultCount = 40000;
#endif

// The library's names, as narrow texts (they are ASCII).
template <size_t N>
std::vector<std::string> Narrowed(const std::u16string_view (&names)[N]) {
  std::vector<std::string> out;
  for (std::u16string_view name : names) out.emplace_back(name.begin(), name.end());
  return out;
}
const std::vector<std::string> kFunctions = Narrowed(vexal::kFunctionNames);
const std::vector<std::string> kConstants = Narrowed(vexal::kConstantNames);

class Generator {
 public:
  explicit Generator(uint64_t seed) : rng_(seed) {}

  int Below(int n) { return static_cast<int>(rng_() % static_cast<uint64_t>(n)); }
  double Uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng_); }
  const std::string& Pick(const std::vector<std::string>& items) {
    return items[Below(static_cast<int>(items.size()))];
  }
  template <typename T, size_t N>
  const T& Pick(const T (&items)[N]) {
    return items[Below(static_cast<int>(N))];
  }
  char PickChar(const char* chars) {
    return chars[Below(static_cast<int>(std::char_traits<char>::length(chars)))];
  }

  std::string Number() {
    char buffer[64];
    switch (Below(7)) {
      case 0:
        return std::to_string(Below(20));
      case 1:
        std::snprintf(buffer, sizeof buffer, "%.*f", 1 + Below(16), Uniform(0, 3));
        return buffer;
      case 2:
        std::snprintf(buffer, sizeof buffer, "%.3fe%d", Uniform(0, 10), Below(640) - 320);
        return buffer;
      case 3: {
        std::string digits = std::to_string(1 + Below(9));
        for (int n = Below(25); n > 0; --n) digits += static_cast<char>('0' + Below(10));
        return digits;
      }
      case 4:
        return Pick(kConstants);
      case 5: {
        // Exponents with leading zeros, long ones, and a point after them.
        const char* signs[] = {"", "+", "-"};
        const char* tails[] = {"", "", ".5", "5", "00"};
        std::snprintf(buffer, sizeof buffer, "%d.%de%s%0*d%s", Below(100), Below(1000), Pick(signs),
                      1 + Below(7), Below(400), Pick(tails));
        return buffer;
      }
      default: {
        const char* signs[] = {"", "+", "-"};
        std::snprintf(buffer, sizeof buffer, "%d%c%s%d", 1 + Below(998), PickChar("eEdD"),
                      Pick(signs), Below(30));
        return buffer;
      }
    }
  }

  std::string Expression(int depth) {
    if (depth <= 0 || Below(10) < 3) return Number();
    std::string a = Expression(depth - 1);
    switch (Below(9)) {
      case 0:
        return a + PickChar("+-*/^") + Expression(depth - 1);
      case 1:
        return std::string(Pick(kFunctions)) + "(" + a + ")";
      case 2:
        return std::string(Pick(kFunctions)) + " " + Number();
      case 3:
        return "(" + a + ")";
      case 4:
        return "|" + a + "|";
      case 5:
        return a + PickChar("!%");
      case 6: {
        const char* signs[] = {"-", "+", "--"};
        return Pick(signs) + a;
      }
      case 7:
        return a + " " + Expression(depth - 1);
      default:
        return std::string(Pick(kFunctions)) + "^" + Number() + " " + a;
    }
  }

  // Deletes, repeats or inserts a few characters, mostly making the text fail somewhere.
  std::string Damage(std::string text) {
    static const char* const kInserts[] = {"(", ")", "|", "!",  "%",  "^",  "*",
                                           "/", "-", "+", " ",  ",",  "\r", "\xC3\xA9",
                                           ".", "e", "1", ",!", "; %"};
    for (int n = 1 + Below(3); n > 0; --n) {
      size_t at = text.empty() ? 0 : static_cast<size_t>(Below(static_cast<int>(text.size())));
      switch (Below(3)) {
        case 0:
          if (!text.empty() && static_cast<unsigned char>(text[at]) < 0x80) text.erase(at, 1);
          break;
        case 1:
          if (!text.empty() && static_cast<unsigned char>(text[at]) < 0x80) {
            text.insert(at, 1, text[at]);
          }
          break;
        default:
          // Only between ASCII characters, so that the text stays valid UTF-8.
          if (at == 0 || static_cast<unsigned char>(text[at]) < 0x80) {
            text.insert(at, Pick(kInserts));
          }
          break;
      }
    }
    return text;
  }

  // A long chain of operands joined by operators, juxtaposition included.
  std::string LongChain() {
    static const char* const kJoins[] = {"+", "-", "*", "/", " ", "^", "+-", "*-"};
    const int kind = Below(4);
    const int operands = 200 + Below(kind == 0 ? 20000 : 3000);
    std::string text = Expression(2);
    for (int i = 1; i < operands; ++i) {
      switch (kind) {
        case 0:  // a sum of small numbers
          text += Below(3) == 0 ? "-" : "+";
          text += std::to_string(Below(100));
          break;
        case 1:  // a product chain of numbers near one
          text += Below(5) == 0 ? "/" : "*";
          text += "1.000" + std::to_string(Below(1000));
          break;
        default: {  // everything, with powers only now and then
          const char* join = Pick(kJoins);
          if (join[0] == '^' && Below(4) != 0) join = "+";
          text += join;
          text += Expression(3);
          break;
        }
      }
    }
    return text;
  }

  // Brackets, bars, calls and powers nested up to around the nesting bound.
  std::string DeepNest() {
    const int depth = 190 + Below(20);
    std::string open, close;
    for (int i = 0; i < depth; ++i) {
      switch (Below(6)) {
        case 0:
          open += "(";
          close = ")" + close;
          break;
        case 1:
          open += "sin(";
          close = ")" + close;
          break;
        case 2:
          open += "|(";
          close = ")|" + close;
          break;
        case 3:
          open += "2^";
          break;
        case 4:
          open += Below(2) == 0 ? "abs " : "cos -";  // an argument without a bracket
          break;
        default:
          open += "-(";
          close = ")!" + close;
          break;
      }
    }
    return open + Number() + close;
  }

  // A list of `operands` operands for the inside of a bracket: mostly small numbers, now and
  // then an operand of any kind, so that most lists evaluate.
  std::string List(int operands, bool tame = false) {
    static const char* const kJoins[] = {"+", "-", "*", "/", " ", "^", "+-", "*-", ",", "+,"};
    static const char* const kSmall[] = {"1", "2", "0.5", "3.25", "pi", "e", "0.1", "7", "1e-3"};
    static const char* const kSafe[] = {"sin", "cos", "atan", "sqrt", "abs", "tanh", "exp"};
    // Some lists hold an operand of any kind now and then (and then mostly fail).
    const int wild = !tame && Below(4) == 0 ? 12 : 0;
    std::string text = Pick(kSmall);
    for (int i = 1; i < operands; ++i) {
      const char* join = Below(3) != 0 ? "+" : tame ? "-" : Pick(kJoins);
      if ((join[0] == '^' || join[0] == '*' || join[0] == '/' || join[0] == ' ') && Below(4) != 0) {
        join = "-";
      }
      text += join;
      switch (Below(12 + wild)) {
        case 0:
          text += "(" + std::string(Pick(kSmall)) + ")";  // calls next to each other
          break;
        case 1:
          text += std::string(Pick(kSafe)) + "(" + Pick(kSmall) + ")";
          break;
        case 2:
          text += Pick(kSafe) + std::string(Below(2) == 0 ? "^2 " : " ") + Pick(kSmall);
          break;
        case 3:
          if (Below(8) == 0) {  // a power chain, a "-" inside it now and then
            text += Pick(kSmall);
            for (int links = Below(300); links > 0; --links) {
              text += Below(6) == 0 ? "^-" : "^";
              text += Pick(kSmall);
            }
          } else {
            text += Pick(kSmall);
          }
          break;
        case 12:
          text += Expression(2);
          break;
        default:
          text += Pick(kSmall);
          break;
      }
    }
    return text;
  }

  // A list long enough to be folded in pieces, inside a bracket, bars or a function's argument,
  // with a "," that only the general reader takes; the list may hold such brackets itself.
  std::string Bracketed(int operands, int inner_depth) {
    std::string list = List(operands);
    if (inner_depth > 0) {
      const std::string inner = Bracketed(operands, inner_depth - 1);
      switch (Below(3)) {
        case 0:
          list = inner + PickChar("+-*/ ") + list;
          break;
        case 1:
          list += std::string(1, PickChar("+-*/^ ")) + inner;
          break;
        default:
          list.insert(list.size() / 2, "+" + inner + "*");
          break;
      }
    }
    const char* tails[] = {",", ", ", ",-", ""};
    list += Pick(tails);
    switch (Below(6)) {
      case 0:
        return "|(" + list + ")|";
      case 1:
        return std::string(Pick(kFunctions)) + "(" + list + ")";
      case 2:
        return "(" + list + ")" + PickChar("!%^") + (Below(2) == 0 ? "2" : "");
      case 3:
        return std::string(Pick(kFunctions)) + "^2 (" + list + ")";
      case 4:
        return "-(" + list + ")";
      default:
        return "(" + list + ")";
    }
  }

  // Long lists in brackets, some between or around deep nesting whose bound they must not
  // change: a long list folded ahead still counts at its place.
  std::string LongInBrackets() {
    if (Below(3) != 0) {
      const int operands = 25 + Below(Below(4) == 0 ? 5000 : 200);
      std::string text = Bracketed(operands, Below(3));
      if (Below(2) == 0) text = List(1 + Below(40)) + "*" + text + "+" + List(1 + Below(40));
      return Below(4) == 0 ? Damage(text) : text;
    }
    // Nesting near the bound with long lists at some of its levels, before and after the
    // deeper part, so that pieces holding deep nesting are folded ahead.
    const int depth = 40 + Below(70);
    std::string open, close;
    for (int i = 0; i < depth; ++i) {
      const char* opens[] = {"(", "sin(", "|(", "-(", "0.5^(", "cos ", "atan "};
      const char* closes[] = {")", ")", ")|", ")", ")", "", ""};
      const int k = Below(7);
      const bool long_before = Below(12) == 0;
      const bool long_after = Below(12) == 0;
      open += opens[k];
      if (long_before) open += List(25 + Below(40), true) + PickChar("+* ");
      std::string end = closes[k];
      if (long_after)
        end = std::string(1, PickChar("+* ")) + List(25 + Below(40), true) + "," + end;
      close = end + close;
    }
    const std::string text = open + Number() + close + ",";
    return Below(6) == 0 ? Damage(text) : text;
  }

  std::string Next() {
    const int kind = Below(1000);
    if (kind < 4) return LongChain();
    if (kind < 8) return DeepNest();
    if (kind < 14) return LongInBrackets();
    std::string text = Expression(1 + Below(6));
    if (kind < 300) text = Damage(text);
    return text;
  }

 private:
  std::mt19937_64 rng_;
};

long long EnvironmentNumber(const char* name, long long fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::strtoll(value, nullptr, 10) : fallback;
}

// "1+1+...+1" with `count` ones: a list long enough to be folded in pieces.
std::string SumOfOnes(int count) {
  std::string ones = "1";
  for (int i = 1; i < count; ++i) ones += "+1";
  return ones;
}

// One text evaluated by the library and by the reference pipeline.
struct Comparison {
  double library;
  double reference;
  bool Same() const {
    return std::bit_cast<uint64_t>(library) == std::bit_cast<uint64_t>(reference);
  }
  bool ReferenceFailed() const {
    return std::bit_cast<uint64_t>(reference) == std::bit_cast<uint64_t>(kErr);
  }
};

Comparison CompareWithReference(const std::string& utf8) {
  const std::u16string wide = nomiku::FromUtf8(utf8);
  return {Engine().eval_w(reinterpret_cast<const VexalWideChar*>(wide.c_str()), kErr),
          vexal::reference::EvaluateText(wide.c_str(), kErr)};
}

// Tallies comparisons: the texts the reference evaluates, those it fails, and the texts that
// differ, the first ten of which are reported under their `label`.
struct Tally {
  int passed = 0;
  int failed = 0;
  int mismatches = 0;

  void Count(const Comparison& result, const std::string& label) {
    passed += !result.ReferenceFailed();
    failed += result.ReferenceFailed();
    if (!result.Same() && ++mismatches <= 10) {
      ADD_FAILURE() << label << ": library " << result.library << ", reference "
                    << result.reference;
    }
  }
};

// Compares every case, in each of the texts `place` puts it in, with the reference, and reports
// each text that differs.
template <typename Place>
void ExpectEveryPlacementMatches(std::initializer_list<const char*> cases, Place place) {
  int mismatches = 0;
  for (const char* c : cases) {
    for (const std::string& text : place(std::string(c))) {
      const Comparison result = CompareWithReference(text);
      if (!result.Same()) {
        ++mismatches;
        ADD_FAILURE() << "\"" << text.substr(0, 120) << "\": library " << result.library
                      << ", reference " << result.reference;
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(EngineDifferentialTest, LibraryMatchesReferencePipelineBitForBit) {
  const long long count = EnvironmentNumber("VEXAL_DIFFERENTIAL_COUNT", kDefaultCount);
  const uint64_t seed = static_cast<uint64_t>(EnvironmentNumber("VEXAL_DIFFERENTIAL_SEED", 1));
  Generator generator(seed);
  long long mismatches = 0;
  long long ex_mismatches = 0;
  long long failed = 0;
  long long long_texts = 0;
  for (long long n = 0; n < count; ++n) {
    const std::string utf8 = generator.Next();
    const std::u16string text = nomiku::FromUtf8(utf8);
    long_texts += text.size() >= 1000;
    // Both run under the same caller setting; each must also leave the same one behind.
    const FpControl before = ReadFpControl();
    const double got = Engine().eval_w(reinterpret_cast<const VexalWideChar*>(text.c_str()), kErr);
    const FpControl after_library = ReadFpControl();
    WriteFpControl(before);
    // The diagnostic entry point without flags: the same bits and setting, and a kind exactly
    // when the text fails.
    VexalDiagnostic diagnostic;
    const double got_ex = Engine().eval_ex_w(reinterpret_cast<const VexalWideChar*>(text.c_str()),
                                             kErr, 0, &diagnostic);
    const FpControl after_ex = ReadFpControl();
    WriteFpControl(before);
    const double expected = vexal::reference::EvaluateText(text.c_str(), kErr);
    const FpControl after_reference = ReadFpControl();
    const bool expected_failure =
        std::bit_cast<uint64_t>(expected) == std::bit_cast<uint64_t>(kErr);
    failed += expected_failure;
    if (std::bit_cast<uint64_t>(got_ex) != std::bit_cast<uint64_t>(got) ||
        !(after_ex == after_library) || (diagnostic.kind != VEXAL_OK) != expected_failure) {
      if (++ex_mismatches <= 20) {
        ADD_FAILURE() << "expression " << n << ": \"" << utf8.substr(0, 300) << "\": VexalEvalExW "
                      << got_ex << " (kind " << diagnostic.kind << "), VexalEvalW " << got;
      }
    }
    if (std::bit_cast<uint64_t>(got) != std::bit_cast<uint64_t>(expected) ||
        !(after_library == after_reference)) {
      if (++mismatches <= 20) {
        ADD_FAILURE() << "expression " << n << " (" << text.size() << " characters): \""
                      << utf8.substr(0, 300) << "\": library " << got << ", reference " << expected
                      << "; control after " << after_library.x87 << "/" << after_reference.x87;
      }
    }
  }
  std::printf(
      "compared %lld expressions (seed %llu, %lld long, %lld failing): %lld differ from the "
      "reference, %lld differ between VexalEvalExW and VexalEvalW\n",
      count, static_cast<unsigned long long>(seed), long_texts, failed, mismatches, ex_mismatches);
  EXPECT_EQ(mismatches, 0);
  EXPECT_EQ(ex_mismatches, 0);
}

// Brackets and bars that close early, late or never, read by the general reader (a "," sends
// a text there), alone and at the end of a list long enough to be folded in pieces.
TEST(EngineDifferentialTest, BracketEdgesMatchTheReference) {
  const auto kCases = {
      "(|(1)|)", "(|1)|",     "(|(2|)|", "((1)",      "(1))",      "(1+(2)",  "|(1)|)",
      "(|)|)",   "(1|)",      "|(1|)",   "((|1|))",   "(sin(1)|)", "sin(1",   "sin(1))",
      "()",      "(-)",       "(1+)",    "(sin)",     "(2^)",      "(1!)",    "(1)!",
      "(((1)))", "(((2)))^2", "(3 (4))", "|(|(2)|)|", "(1)(2)|3|", "((1)(2)", "(12)",
      "(1.5)",   "(1.2.3)",   "(.5)",    "(.)",       "(1e5)",     "(1e)",    "(5.)",
      "|12|",    "|1.5|",     "(12 )",   "( 12)",     "(-12)",     "(12!)",   "(1)2)",
  };
  const std::string ones = SumOfOnes(41);
  ExpectEveryPlacementMatches(kCases, [&](const std::string& base) {
    return std::vector<std::string>{base,
                                    base + ",",
                                    "," + base,
                                    "(" + ones + "+" + base + ",)",
                                    ones + "*" + base + ",",
                                    "sin(" + base + "+" + ones + ",)",
                                    base + "+" + ones + ","};
  });
}

// Failures met before a character the direct pass does not take (some undone by a "!" after
// it), or inside a bracket that never closes (the general reader decides those), and a
// function's lone literal argument, in short texts and in texts long enough to be looked at
// ahead.
TEST(EngineDifferentialTest, EarlyFailuresAndLoneArgumentsMatchTheReference) {
  const auto kCases = {
      "1/0",        "(1/0",      "(1/0))",     "|1/0",       "sqrt(-1)", "log(0)",   "(2^1e5",
      "1e400",      "0^0",       "exp(-0.5)",  "sin(2)",     "sin(-2)!", "cos(2)^2", "log10(100)%",
      "sqrt(16) 2", "abs(-0)",   "1/abs(-0)",  "exp(--1)",   "exp(-.5)", "exp(- 1)", "sin(2)(3)",
      "1/0,!",      "(-1)^.1,!", "4/(2-2)\r!", "sqrt(-1);!",
  };
  const std::string ones = SumOfOnes(41);
  ExpectEveryPlacementMatches(kCases, [&](const std::string& base) {
    return std::vector<std::string>{base,
                                    base + ",",
                                    base + "+(2",
                                    "(" + base,
                                    base + "+" + ones + ",",
                                    base + "+" + ones + "+(2",
                                    ones + "+" + base + "\u00e9",
                                    ones + "+" + base};
  });
}

// Sums and products of operands with short significands, which the fold may take by the SSE
// unit, at the top and the bottom of the double range: an overflow fails wherever it happens,
// also when a later step makes the value finite again; an underflow does not.
TEST(EngineDifferentialTest, OverflowsOfShortSignificandsMatchTheReference) {
  const auto kCases = {
      "2^1000*2^100",
      "1/(2^1000*2^100)",
      "2^1000 2^100",
      "-2^1000*2^100*0",
      "0.5*2^1000*2^24*2^-100",
      "1.7976931348623157e308+2^1013",
      "(1.7976931348623157e308+2^1013)*0",
      "2^1023+2^1023",
      "2^-1000*2^-100",
      "2^-1022*0.5",
      "sin(2^1000*2^100)",
      "|2^1000*2^100|-1",
  };
  const std::string ones = SumOfOnes(41);
  ExpectEveryPlacementMatches(kCases, [&](const std::string& base) {
    return std::vector<std::string>{base, base + ",", "(" + base + ")*3", ones + "+" + base};
  });
}

// Power chains of about as many links as the nesting bound allows, alone, inside brackets and
// function arguments, and after long lists: each link folds one level deeper.
TEST(EngineDifferentialTest, PowerChainsAtTheBound) {
  const std::string ones = SumOfOnes(41);
  Tally tally;
  for (int links = 190; links <= 205; ++links) {
    std::string chain = "2";
    for (int i = 0; i < links; ++i) chain += i % 7 == 3 ? "^(1)" : "^1";
    for (const std::string& text :
         {chain + ",", "(" + chain + ",)", "sin " + chain + ",", "sin" + chain.substr(1) + " 2,",
          "sin" + chain.substr(1) + "^-1^1 2,", ones + "+" + chain + ",",
          "(" + ones + "*" + chain + "+" + ones + ",)", "8/" + chain + ",", "-" + chain + ","}) {
      tally.Count(CompareWithReference(text),
                  std::to_string(links) + " links: \"" + text.substr(0, 60) + "...\"");
    }
  }
  EXPECT_GT(tally.passed, 0);
  EXPECT_EQ(tally.mismatches, 0);
}

// Power chains whose links now and then have an operand of sign -1, which negates the rest of
// the chain, of about as many links as the nesting bound allows (the sign adds no level), in
// every place a chain can stand: alone, in a sum, a divisor and a difference, inside brackets,
// as a function's argument with its powers and at a function's name (a number or a bracket
// after the "-"), also in a divisor, an exponent and another name's chain.
TEST(EngineDifferentialTest, PowerChainsWithMinusSignsAtTheBound) {
  const std::string ones = SumOfOnes(41);
  Tally tally;
  for (int period : {1, 2, 3, 7, 50}) {
    for (int links = 193; links <= 203; ++links) {
      std::string chain;
      for (int i = 1; i <= links; ++i) {
        if (i % period != 0) {
          chain += i % 5 == 0 ? "^(1)" : "^1.001";
        } else {
          chain += i % 3 == 0 ? "^-(1.3)" : "^-1.001";
        }
      }
      const std::string base = "1.5" + chain;
      for (const std::string& text :
           {base + ",", ones + "+" + base + ",", ones + "/" + base + ",", ones + "-" + base + ",",
            "(" + ones + "*" + base + "+" + ones + ",)", "sin " + base + ",", "2^" + base + ",",
            "(" + ones + "+cos " + base + "*" + ones + ",)", "sin" + chain + " 2,",
            ones + "+cos" + chain + "(2)*" + ones + ",", ones + "/sin" + chain + " 2,",
            "2^sin" + chain + " 2,", "cos^sin" + chain + " 2 3,", "-sin" + chain + "(2)!,",
            "sin" + chain + " 2^-1.001^2,", "sin^-1.5" + chain + " 2,"}) {
        tally.Count(CompareWithReference(text), "period " + std::to_string(period) + ", " +
                                                    std::to_string(links) + " links: \"" +
                                                    text.substr(0, 60) + "...\"");
      }
    }
  }
  // Such chains at depths on both sides of the bound.
  for (int depth : {0, 60, 150}) {
    for (int links = 194 - depth; links <= 201 - depth; ++links) {
      std::string chain = "^-1.5";
      for (int i = 1; i < links; ++i) {
        chain += i % 4 == 2 ? "^(1)" : (i % 7 == 0 ? "^-1.001" : "^1.001");
      }
      for (std::string text : {"sin" + chain + " 2", "0.5/1.5" + chain + "+1", "1.5" + chain}) {
        for (int level = 0; level < depth; ++level) text = "cos(" + text + ")";
        tally.Count(CompareWithReference(text + ","), std::to_string(links) + " links at depth " +
                                                          std::to_string(depth) + ": \"" +
                                                          text.substr(0, 60) + "...\"");
      }
    }
  }
  // Short chains with a sign in every position, and characters the general reader skips
  // between a "^" and its operand.
  for (const std::string& text :
       {std::string("8/1-2-2^(1)/5^-2^#2^5^2^-2^-2^3"), ones + "/5^-2^#2^5^2^-2^-2^3^-2^-2",
        "sin^-2^#2^-2^-2 3+" + ones, ones + "/sin^-2^,-2^-2^2^-2 3",
        std::string("1/2^-2^,-2^-2^2^-2,!"), std::string("2^-3^2"), std::string("-2^-3^-2^-1"),
        std::string("1/-2^-3^2"), std::string("sin^-2^-3^2 0.5^-1^2"),
        std::string("|2^-(3)^-|2|^2|"), std::string("2^-3!^2^-1")}) {
    tally.Count(CompareWithReference(text), "\"" + text.substr(0, 60) + "...\"");
  }
  EXPECT_GT(tally.passed, 0);
  EXPECT_GT(tally.failed, 0);
  EXPECT_EQ(tally.mismatches, 0);
}

// Long lists read and folded ahead of their place, at every level of a nesting that crosses the
// bound: the same texts pass and fail as in the reference.
TEST(EngineDifferentialTest, ListsFoldedAheadKeepTheNestingBound) {
  struct Level {
    const char* open;
    const char* close;
  };
  const Level kLevels[] = {{"(", ")"},     {"sin(", ")"}, {"|(", ")|"}, {"cos ", ""},
                           {"0.5^(", ")"}, {"(", ")!"},   {"-(", ")%"}};
  const std::string ones = SumOfOnes(41);
  std::string calls = "(1)";
  for (int i = 0; i < 40; ++i) calls += "(1)";
  // Where the long list stands beside the deeper part: before it, after it, or calls next to it.
  const auto place = [&](int where, const std::string& inner) {
    switch (where) {
      case 0:
        return ones + "," + "+" + inner;
      case 1:
        return inner + "+" + ones + ",";
      default:
        return calls + inner + calls + ",";
    }
  };
  Tally tally;
  for (const Level& level : kLevels) {
    for (int depth = 92; depth <= 205; ++depth) {
      if (depth == 108) depth = 192;  // some levels count twice, others once
      for (int where = 0; where < 3; ++where) {
        for (int at : {0, 1, depth / 2, depth - 1}) {
          std::string text = "2";
          for (int i = depth - 1; i >= 0; --i) {
            if (i == at) text = place(where, text);
            text = level.open + text + level.close;
          }
          tally.Count(CompareWithReference(text),
                      std::string(level.open) + " x " + std::to_string(depth) + ", list " +
                          std::to_string(where) + " at " + std::to_string(at));
        }
      }
    }
  }
  // Both sides of the bound were reached.
  EXPECT_GT(tally.passed, 0);
  EXPECT_GT(tally.failed, 0);
  EXPECT_EQ(tally.mismatches, 0);
}

}  // namespace
}  // namespace vexal_test

// VexalEvalExW and VexalErrorTextW through the library's exports: the kind and place of every
// kind of failure, wherever it stands (top level, brackets, bars, a function's argument, a
// power's prefix and suffix, a divisor), in texts the direct reader takes and in texts that
// go to the general reader; strict reading; degrees; the values of succeeding texts.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <optional>
#include <string>

#include "common/text/wide_text.h"
#include "engine_binding.h"

namespace vexal_test {
namespace {

const double kErr = std::bit_cast<double>(uint64_t{0x59ABC3A7C0EE5450});

const VexalWideChar* Wide(const char16_t* text) {
  return reinterpret_cast<const VexalWideChar*>(text);
}

constexpr unsigned kPlain = 0;
constexpr unsigned kStrict = VEXAL_STRICT;
constexpr unsigned kDegrees = VEXAL_DEGREES;
// Without flags only: the text holds what a strict reading rejects first.
constexpr unsigned kOnlyPlain = 1u << 16;

// A failing text, the kind it fails with, and its place drawn under it: "^" under the first
// code unit of the span and "~" under the others ("" for no place).
struct Failure {
  std::string text;
  unsigned flags;
  int kind;
  std::string mark;
};

std::string DrawSpan(const VexalDiagnostic& d) {
  if (d.position < 0) return "";
  return std::string(static_cast<size_t>(d.position), ' ') + '^' +
         std::string(static_cast<size_t>(d.length > 0 ? d.length - 1 : 0), '~');
}

void ExpectFailures(const std::vector<Failure>& given) {
  // A text that fails without flags fails alike when strict and in degrees, unless it holds
  // what only those readings reject (marked by flags of its own).
  std::vector<Failure> failures = given;
  for (const Failure& f : given) {
    if (f.flags != kPlain) continue;  // kOnlyPlain too
    failures.push_back({f.text, kStrict, f.kind, f.mark});
    failures.push_back({f.text, kDegrees, f.kind, f.mark});
  }
  for (Failure& f : failures) {
    f.flags &= ~kOnlyPlain;
    VexalDiagnostic d{-7, -7, -7};
    const double value = EvalExW(f.text, kErr, f.flags, &d);
    EXPECT_EQ(std::bit_cast<uint64_t>(value), std::bit_cast<uint64_t>(kErr))
        << "\"" << f.text << "\" flags " << f.flags << " gave " << value;
    EXPECT_EQ(d.kind, f.kind) << "\"" << f.text << "\" flags " << f.flags;
    EXPECT_EQ(DrawSpan(d), f.mark)
        << "\"" << f.text << "\" flags " << f.flags << "\n  " << f.text << "\n  " << DrawSpan(d);
    if (d.position >= 0) EXPECT_GE(d.length, 1) << f.text;
    if (d.position < 0) EXPECT_EQ(d.length, 0) << f.text;
  }
}

// A succeeding text and its value with the flags given.
struct Success {
  std::string text;
  unsigned flags;
  double value;
};

void ExpectSuccesses(const std::vector<Success>& successes) {
  for (const Success& s : successes) {
    VexalDiagnostic d{-7, -7, -7};
    const double value = EvalExW(s.text, kErr, s.flags, &d);
    EXPECT_EQ(std::bit_cast<uint64_t>(value), std::bit_cast<uint64_t>(s.value))
        << "\"" << s.text << "\" flags " << s.flags << " gave " << value << ", expected "
        << s.value;
    EXPECT_EQ(d.kind, VEXAL_OK) << s.text;
    EXPECT_EQ(d.position, -1) << s.text;
    EXPECT_EQ(d.length, 0) << s.text;
  }
}

TEST(DiagnosticTest, EmptyTextsAndUnreadableCharacters) {
  ExpectFailures({
      {"", kPlain, VEXAL_ERROR_EMPTY, ""},
      {" \t\n", kPlain, VEXAL_ERROR_EMPTY, ""},
      {"2+()", kPlain, VEXAL_ERROR_EMPTY, "  ^~"},
      {"| |", kPlain, VEXAL_ERROR_EMPTY, "^~~"},
      // Characters beyond ASCII where a token's reading begins.
      {"2é", kPlain, VEXAL_ERROR_UNEXPECTED_CHARACTER, " ^"},
      {"(1+é)", kPlain, VEXAL_ERROR_UNEXPECTED_CHARACTER, "   ^"},
      {"sin é", kPlain, VEXAL_ERROR_UNEXPECTED_CHARACTER, "    ^"},
      // An ignored character where a function's argument or a power's operand should stand.
      {"sin,1", kPlain, VEXAL_ERROR_UNEXPECTED_CHARACTER, "   ^"},
      {"sin^,2 1", kPlain, VEXAL_ERROR_UNEXPECTED_CHARACTER, "    ^"},
      // Strict: every character the reading would skip.
      {"1,5", kStrict, VEXAL_ERROR_UNEXPECTED_CHARACTER, " ^"},
      {"2+ é3", kStrict, VEXAL_ERROR_UNEXPECTED_CHARACTER, "   ^"},
      {"(1;2)", kStrict, VEXAL_ERROR_UNEXPECTED_CHARACTER, "  ^"},
      {"|[2]|", kStrict, VEXAL_ERROR_UNEXPECTED_CHARACTER, " ^"},
      {"sin(1)$", kStrict, VEXAL_ERROR_UNEXPECTED_CHARACTER, "      ^"},
      {"1\r", kStrict, VEXAL_ERROR_UNEXPECTED_CHARACTER, " ^"},
      {"2^'3", kStrict, VEXAL_ERROR_UNEXPECTED_CHARACTER, "  ^"},
      {"-:3", kStrict, VEXAL_ERROR_UNEXPECTED_CHARACTER, " ^"},
  });
}

TEST(DiagnosticTest, UnknownNamesAndMissingOperands) {
  ExpectFailures({
      {"2r", kPlain, VEXAL_ERROR_UNKNOWN_NAME, " ^"},
      {"SIN(1)", kPlain, VEXAL_ERROR_UNKNOWN_NAME, "^~~"},
      {"abc", kPlain, VEXAL_ERROR_UNKNOWN_NAME, "^~~"},
      {"(1+x2.5)", kPlain, VEXAL_ERROR_UNKNOWN_NAME, "   ^~~~"},
      {"|zz|", kPlain, VEXAL_ERROR_UNKNOWN_NAME, " ^~"},
      {"sin(foo)", kPlain, VEXAL_ERROR_UNKNOWN_NAME, "    ^~~"},
      {"2^q", kPlain, VEXAL_ERROR_UNKNOWN_NAME, "  ^"},
      {"sin^k 1", kPlain, VEXAL_ERROR_UNKNOWN_NAME, "    ^"},
      {"a=2", kPlain, VEXAL_ERROR_UNKNOWN_NAME, "^"},
      {"2+", kPlain, VEXAL_ERROR_MISSING_OPERAND, " ^"},
      {"*2", kPlain, VEXAL_ERROR_MISSING_OPERAND, "^"},
      {"2^", kPlain, VEXAL_ERROR_MISSING_OPERAND, " ^"},
      {"-", kPlain, VEXAL_ERROR_MISSING_OPERAND, "^"},
      {"2+*3", kPlain, VEXAL_ERROR_MISSING_OPERAND, "  ^"},
      {"2+*3+", kPlain, VEXAL_ERROR_MISSING_OPERAND, "  ^"},
      {"-*2", kPlain, VEXAL_ERROR_MISSING_OPERAND, " ^"},
      {"!", kPlain, VEXAL_ERROR_MISSING_OPERAND, "^"},
      {"2+%", kPlain, VEXAL_ERROR_MISSING_OPERAND, "  ^"},
      {"(2*)", kPlain, VEXAL_ERROR_MISSING_OPERAND, "  ^"},
      {"|3-|", kPlain, VEXAL_ERROR_MISSING_OPERAND, "  ^"},
      {"sin(1+)", kPlain, VEXAL_ERROR_MISSING_OPERAND, "     ^"},
      {"2^-", kPlain, VEXAL_ERROR_MISSING_OPERAND, "  ^"},
      {"1/", kPlain, VEXAL_ERROR_MISSING_OPERAND, " ^"},
      {"sin^", kPlain, VEXAL_ERROR_MISSING_OPERAND, "   ^"},      // power prefix
      {"sin 2^", kPlain, VEXAL_ERROR_MISSING_OPERAND, "     ^"},  // power suffix
      {"sin^*2 1", kPlain, VEXAL_ERROR_MISSING_OPERAND, "   ^"},
  });
}

TEST(DiagnosticTest, BracketsAndArguments) {
  ExpectFailures({
      {"(1+2", kPlain, VEXAL_ERROR_UNCLOSED, "^"},
      {"|2", kPlain, VEXAL_ERROR_UNCLOSED, "^"},
      {"((1)", kPlain, VEXAL_ERROR_UNCLOSED, "^"},
      {"sin(1", kPlain, VEXAL_ERROR_UNCLOSED, "   ^"},
      {"(|2)", kPlain, VEXAL_ERROR_UNCLOSED, " ^"},
      {"2^(3", kPlain, VEXAL_ERROR_UNCLOSED, "  ^"},
      {"1/(2", kPlain, VEXAL_ERROR_UNCLOSED, "  ^"},
      {"sin^(2 1", kOnlyPlain, VEXAL_ERROR_UNCLOSED, "    ^"},
      {"(1))", kPlain, VEXAL_ERROR_UNOPENED, "   ^"},
      {")", kPlain, VEXAL_ERROR_UNOPENED, "^"},
      {"|1)|", kPlain, VEXAL_ERROR_UNOPENED, "  ^"},
      {"sin )", kPlain, VEXAL_ERROR_UNOPENED, "    ^"},
      {"sin", kPlain, VEXAL_ERROR_MISSING_ARGUMENT, "^~~"},
      {"sin()", kPlain, VEXAL_ERROR_MISSING_ARGUMENT, "^~~~~"},
      {"2*sqrt ( )", kPlain, VEXAL_ERROR_MISSING_ARGUMENT, "  ^~~~~~~~"},
      {"(cos)", kPlain, VEXAL_ERROR_MISSING_ARGUMENT, " ^~~"},
      {"|tan|", kPlain, VEXAL_ERROR_MISSING_ARGUMENT, " ^~~"},
      {"sin *2", kPlain, VEXAL_ERROR_MISSING_ARGUMENT, "^~~"},
      {"sin^2", kPlain, VEXAL_ERROR_MISSING_ARGUMENT, "^~~"},
      {"exp(log)", kPlain, VEXAL_ERROR_MISSING_ARGUMENT, "    ^~~"},
  });
}

TEST(DiagnosticTest, FailuresOfTheArithmeticStandAtTheirOperation) {
  ExpectFailures({
      {"1/0", kPlain, VEXAL_ERROR_DIVISION_BY_ZERO, "  ^"},
      {"1/(2-2)", kPlain, VEXAL_ERROR_DIVISION_BY_ZERO, "  ^~~~~"},
      {"1/0^2", kPlain, VEXAL_ERROR_DIVISION_BY_ZERO, "  ^~~"},
      {"sin(1/0)", kPlain, VEXAL_ERROR_DIVISION_BY_ZERO, "      ^"},
      {"|1/0|", kPlain, VEXAL_ERROR_DIVISION_BY_ZERO, "   ^"},
      {"2^(1/0)", kPlain, VEXAL_ERROR_DIVISION_BY_ZERO, "     ^"},
      {"1/sin 0", kPlain, VEXAL_ERROR_DIVISION_BY_ZERO, "  ^~~~~"},
      {"reverse 0", kPlain, VEXAL_ERROR_DIVISION_BY_ZERO, "^~~~~~~~~"},
      {"sqrt(-1)", kPlain, VEXAL_ERROR_DOMAIN, "^~~~~~~~"},
      {"log(0)", kPlain, VEXAL_ERROR_DOMAIN, "^~~~~~"},
      {"asin(2)", kPlain, VEXAL_ERROR_DOMAIN, "^~~~~~~"},
      {"0^-1", kPlain, VEXAL_ERROR_DOMAIN, "^~~~"},
      {"0^1e999", kPlain, VEXAL_ERROR_DOMAIN, "^~~~~~~"},
      {"2+sqrt(-4)*3", kPlain, VEXAL_ERROR_DOMAIN, "  ^~~~~~~~"},
      {"(-8)^(1/3)", kPlain, VEXAL_ERROR_DOMAIN, "^~~~~~~~~~"},
      {"sin 1e16", kPlain, VEXAL_ERROR_DOMAIN, "^~~~~~~~"},
      {"sqrt(sqrt(-1))", kPlain, VEXAL_ERROR_DOMAIN, "     ^~~~~~~~"},
      {"2^0^-1", kPlain, VEXAL_ERROR_DOMAIN, "  ^~~~"},
      {"log^2 -1", kPlain, VEXAL_ERROR_DOMAIN, "^~~~~~~~"},
      {"10^400", kPlain, VEXAL_ERROR_OVERFLOW, "^~~~~~"},
      {"171!", kPlain, VEXAL_ERROR_OVERFLOW, "^~~~"},
      {"3!!!!", kPlain, VEXAL_ERROR_OVERFLOW, "^~~~"},
      {"exp(1000)", kPlain, VEXAL_ERROR_OVERFLOW, "^~~~~~~~~"},
      {"2*cosh 1000", kPlain, VEXAL_ERROR_OVERFLOW, "  ^~~~~~~~~"},
      // A product or sum that overflows or is invalid: the operation, from its left operand's
      // first unit (the factors or terms folded before it) to its right operand's last.
      {"1e200*1e200", kPlain, VEXAL_ERROR_OVERFLOW, "^~~~~~~~~~~"},
      {"1e999-1e999", kPlain, VEXAL_ERROR_OVERFLOW, "^~~~~~~~~~~"},
      {"2+3*1e200*1e200", kPlain, VEXAL_ERROR_OVERFLOW, "  ^~~~~~~~~~~~~"},
      {"2 1e200 1e200-1", kOnlyPlain, VEXAL_ERROR_OVERFLOW, "^~~~~~~~~~~~~"},
      {"1+1e308+1e308-1", kPlain, VEXAL_ERROR_OVERFLOW, "^" + std::string(12, '~')},
      {"1+1e308+1e308*2", kPlain, VEXAL_ERROR_OVERFLOW, "        ^~~~~~~"},
      {"1e308*10-1", kPlain, VEXAL_ERROR_OVERFLOW, "^~~~~~~~"},
      {"2*(1e308+1e308)*3", kPlain, VEXAL_ERROR_OVERFLOW, "   ^~~~~~~~~~~"},
      {"|1e999-1e999|", kPlain, VEXAL_ERROR_OVERFLOW, " ^~~~~~~~~~~"},
      {"0*1e999+1", kPlain, VEXAL_ERROR_OVERFLOW, "^~~~~~~"},
      {"2-1e300/1e-300", kPlain, VEXAL_ERROR_OVERFLOW, "  ^~~~~~~~~~~~"},
      {"1+2^2*1e308", kPlain, VEXAL_ERROR_OVERFLOW, "  ^~~~~~~~~"},
      {"1/1e-310+1", kPlain, VEXAL_ERROR_OVERFLOW, "  ^~~~~~"},  // the reciprocal
      {"2^(1e200*1e200)", kPlain, VEXAL_ERROR_OVERFLOW, "   ^~~~~~~~~~~"},
      // In a function's argument the operation fails before the function does.
      {"sin(1e999-1e999)", kPlain, VEXAL_ERROR_OVERFLOW, "    ^~~~~~~~~~~"},
      {"log(1e200*1e200)", kPlain, VEXAL_ERROR_OVERFLOW, "    ^~~~~~~~~~~"},
      // Texts of the general reader.
      {"1e200*1e200,", kOnlyPlain, VEXAL_ERROR_OVERFLOW, "^~~~~~~~~~~"},
      {"sin^2(1e200*1e200)", kPlain, VEXAL_ERROR_OVERFLOW, "      ^~~~~~~~~~~"},
  });
}

TEST(DiagnosticTest, MalformedNumbersAndAdjacentNumbers) {
  ExpectFailures({
      {"1.2.3", kPlain, VEXAL_ERROR_MALFORMED_NUMBER, "^~~~~"},
      {"1..5", kPlain, VEXAL_ERROR_MALFORMED_NUMBER, "^~~~"},
      {"(1.2.3)", kPlain, VEXAL_ERROR_MALFORMED_NUMBER, " ^~~~~"},
      {"sin 1..2", kPlain, VEXAL_ERROR_MALFORMED_NUMBER, "    ^~~~"},
      {"2^.1.", kPlain, VEXAL_ERROR_MALFORMED_NUMBER, "  ^~~"},
      {"1e5.5", kStrict, VEXAL_ERROR_MALFORMED_NUMBER, "^~~~~"},
      {"2*1e.5", kStrict, VEXAL_ERROR_MALFORMED_NUMBER, "  ^~~~"},
      {"2+.", kStrict, VEXAL_ERROR_MALFORMED_NUMBER, "  ^"},
      {"1 234", kStrict, VEXAL_ERROR_ADJACENT_NUMBERS, " ^"},
      {"1000  2000", kStrict, VEXAL_ERROR_ADJACENT_NUMBERS, "    ^~"},
      {"1\t2", kStrict, VEXAL_ERROR_ADJACENT_NUMBERS, " ^"},
      {"(1 2)", kStrict, VEXAL_ERROR_ADJACENT_NUMBERS, "  ^"},
      {"sin 1 2", kStrict, VEXAL_ERROR_ADJACENT_NUMBERS, "     ^"},
      {"2^3 4", kStrict, VEXAL_ERROR_ADJACENT_NUMBERS, "   ^"},
  });
  // Without the flag the same texts read as before.
  ExpectSuccesses({
      {"1e5.5", kPlain, 100000.0},
      {"1 234", kPlain, 234.0},
      {"1\t2", kPlain, 2.0},
      {"1,5", kPlain, 5.0},
      {"2+ é3", kPlain, 5.0},
      {"-,3", kPlain, 3.0},
      // Strict reading changes nothing else.
      {"2pi", kStrict, 6.283185307179586},
      {"2 pi", kStrict, 6.283185307179586},
      {"sin 1", kStrict, 0.8414709848078965},
      {"pi pi", kStrict, 9.869604401089358},
      {"2 sin 1", kStrict, 1.682941969615793},
      {"log10 100", kStrict, 2.0},
      {"1e5 + 2", kStrict, 100002.0},
      {"3! 2", kStrict, 12.0},
  });
}

TEST(DiagnosticTest, NestingBoundAndBadCalls) {
  const std::string deep_brackets = std::string(201, '(') + "1" + std::string(201, ')');
  const std::string deep_calls = [] {
    std::string text;
    for (int i = 0; i < 201; ++i) text += "sin ";
    return text + "1";
  }();
  const std::string postfix_run = "1" + std::string(250, '%');
  const std::string postfix_mark = std::string(200, ' ') + "^";
  ExpectFailures({
      {deep_brackets, kPlain, VEXAL_ERROR_TOO_DEEP, std::string(200, ' ') + "^"},
      {deep_calls, kPlain, VEXAL_ERROR_TOO_DEEP, std::string(800, ' ') + "^~~"},
      {postfix_run, kPlain, VEXAL_ERROR_TOO_DEEP, postfix_mark},
      {"sin(1)" + std::string(300, '!'), kPlain, VEXAL_ERROR_TOO_DEEP, std::string(205, ' ') + "^"},
  });
  // Texts whose nesting the reading lets pass and the fold does not (a reciprocal, a power's
  // exponent and a postfix operator each nest their operand a level deeper there): the first
  // opener beyond the bound, or the divisor's for a reciprocal.
  auto repeat = [](const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
  };
  const std::string at_299 = std::string(299, ' ') + "^";
  ExpectFailures({
      {repeat("1/(", 150) + "1" + std::string(150, ')'), kPlain, VEXAL_ERROR_TOO_DEEP, at_299},
      {repeat("1/(", 150) + "1" + std::string(150, ')') + ",", kOnlyPlain, VEXAL_ERROR_TOO_DEEP,
       at_299},
      {repeat("(2^", 150) + "1" + std::string(150, ')'), kPlain, VEXAL_ERROR_TOO_DEEP, at_299},
      {repeat("1/2^(", 150) + "1" + std::string(150, ')'), kPlain, VEXAL_ERROR_TOO_DEEP,
       std::string(499, ' ') + "^"},
      {repeat("sin(1/", 110) + "1" + std::string(110, ')'), kPlain, VEXAL_ERROR_TOO_DEEP,
       std::string(600, ' ') + "^~~"},
      {"(1!" + std::string(150, '(') + "1" + repeat(")!", 150) + ")", kPlain, VEXAL_ERROR_TOO_DEEP,
       std::string(255, ' ') + "^"},
      // A power chain longer than the room the bound leaves it.
      {repeat("1/(", 60) + repeat("2^", 150) + "2" + std::string(60, ')'), kPlain,
       VEXAL_ERROR_TOO_DEEP, std::string(339, ' ') + "^"},
      // Within a list long enough to be folded in pieces as it is read: the bracket that holds
      // it (the list's own nesting is known only as a whole).
      {repeat("1/(", 70) + repeat("1+", 30) + repeat("1/(", 40) + "1" + std::string(110, ')'),
       kPlain, VEXAL_ERROR_TOO_DEEP, std::string(209, ' ') + "^"},
  });
  VexalDiagnostic d{};
  EXPECT_EQ(Engine().eval_ex_w(Wide(u"1"), kErr, 4, &d), kErr);
  EXPECT_EQ(d.kind, VEXAL_ERROR_BAD_CALL);
  EXPECT_EQ(d.position, -1);
  EXPECT_EQ(Engine().eval_ex_w(nullptr, kErr, 0, &d), kErr);
  EXPECT_EQ(d.kind, VEXAL_ERROR_BAD_CALL);
  EXPECT_EQ(Engine().eval_ex_w(Wide(u"1"), kErr, 0x80000000u | VEXAL_STRICT, nullptr), kErr);
  // A null diagnostic is allowed with every flag.
  for (unsigned flags : {0u, 1u, 2u, 3u}) {
    EXPECT_EQ(Engine().eval_ex_w(Wide(u"2+3"), kErr, flags, nullptr), 5.0);
    EXPECT_EQ(Engine().eval_ex_w(Wide(u"2+"), kErr, flags, nullptr), kErr);
  }
}

TEST(DiagnosticTest, LongTextsReportTheirFaultWhereItStands) {
  // Long lists are read and folded in pieces; the direct reader gives texts with an ignored
  // character to the general reader.
  std::string sum;
  for (int i = 0; i < 500; ++i) sum += "1+";
  const size_t at = sum.size();
  ExpectFailures({
      {sum + "1/0", kPlain, VEXAL_ERROR_DIVISION_BY_ZERO, std::string(at + 2, ' ') + "^"},
      {sum + "1/0,", kOnlyPlain, VEXAL_ERROR_DIVISION_BY_ZERO, std::string(at + 2, ' ') + "^"},
      {"(" + sum + "sqrt(-1))", kPlain, VEXAL_ERROR_DOMAIN, std::string(at + 1, ' ') + "^~~~~~~~"},
      {sum, kPlain, VEXAL_ERROR_MISSING_OPERAND, std::string(at - 1, ' ') + "^"},
      {sum + "*3+", kPlain, VEXAL_ERROR_MISSING_OPERAND, std::string(at, ' ') + "^"},
      {"(" + sum + "*3+)", kPlain, VEXAL_ERROR_MISSING_OPERAND, std::string(at + 1, ' ') + "^"},
      {"(" + sum + "3+)", kPlain, VEXAL_ERROR_MISSING_OPERAND, std::string(at + 2, ' ') + "^"},
      {"sin(" + sum + "1", kPlain, VEXAL_ERROR_UNCLOSED, "   ^"},
      {sum + "1 2", kStrict, VEXAL_ERROR_ADJACENT_NUMBERS, std::string(at + 1, ' ') + "^"},
      // A fault of reading comes before a failure of the arithmetic, in a short text as in a
      // long one, whose first pieces are folded while the rest is still read.
      {"1/0+(", kPlain, VEXAL_ERROR_UNCLOSED, "    ^"},
      {"1/0+" + sum + "(", kPlain, VEXAL_ERROR_UNCLOSED, std::string(at + 4, ' ') + "^"},
      {"1e200*1e200+" + sum + "2r", kPlain, VEXAL_ERROR_UNKNOWN_NAME,
       std::string(at + 13, ' ') + "^"},
      {"sqrt(-1)+" + sum + "1/0", kPlain, VEXAL_ERROR_DOMAIN, "^~~~~~~~"},
      // An operation that overflows in a piece folded while the rest is still read.
      {"1e200*1e200+" + sum + "1", kPlain, VEXAL_ERROR_OVERFLOW, "^~~~~~~~~~~"},
      {"1e308+1e308+" + sum + "1", kPlain, VEXAL_ERROR_OVERFLOW, "^~~~~~~~~~~"},
      {sum + "1e200*1e200", kPlain, VEXAL_ERROR_OVERFLOW, std::string(at, ' ') + "^~~~~~~~~~~"},
      {sum + "1e200*1e200,", kOnlyPlain, VEXAL_ERROR_OVERFLOW,
       std::string(at, ' ') + "^~~~~~~~~~~"},
      {"(" + sum + "1e308*10)", kPlain, VEXAL_ERROR_OVERFLOW,
       std::string(at + 1, ' ') + "^~~~~~~~"},
      {"sin(" + sum + "0*1e999)+" + sum + "1", kPlain, VEXAL_ERROR_OVERFLOW,
       std::string(at + 4, ' ') + "^~~~~~~"},
      {"sin(" + sum + "1e999-1e999)", kPlain, VEXAL_ERROR_OVERFLOW,
       "    ^" + std::string(at + 10, '~')},
  });
}

TEST(DiagnosticTest, DegreesTakeAndGiveDegrees) {
  ExpectSuccesses({
      {"sin 30", kDegrees, 0.5},
      {"cos 90", kDegrees, 0.0},
      {"tan 45", kDegrees, 1.0},
      {"sin 180", kDegrees, 0.0},
      {"sin 90", kDegrees, 1.0},
      {"cos 60", kDegrees, 0.5},
      {"cos 180", kDegrees, -1.0},
      {"cos 120", kDegrees, -0.5},
      {"sin -30", kDegrees, -0.5},
      {"sin 270", kDegrees, -1.0},
      {"sin 390", kDegrees, 0.5},
      {"sin -720", kDegrees, 0.0},
      {"tan 135", kDegrees, -1.0},
      {"tan -45", kDegrees, -1.0},
      {"tan 225", kDegrees, 1.0},
      {"tan 0", kDegrees, 0.0},
      {"sin 45", kDegrees, 0.7071067811865476},
      {"sin 60", kDegrees, 0.8660254037844386},
      {"cos 30", kDegrees, 0.8660254037844386},
      {"tan 60", kDegrees, 1.7320508075688772},
      {"sin 1", kDegrees, 0.01745240643728351},
      {"asin 0.5", kDegrees, 30.0},
      {"asin 1", kDegrees, 90.0},
      {"asin -1", kDegrees, -90.0},
      {"acos 0", kDegrees, 90.0},
      {"acos -1", kDegrees, 180.0},
      {"acos 0.5", kDegrees, 60.0},
      {"acos 1", kDegrees, 0.0},
      {"atan 1", kDegrees, 45.0},
      {"atan(-1)", kDegrees, -45.0},
      {"atan 1e999", kDegrees, 90.0},
      // The constant and the other functions stay as they are.
      {"deg", kDegrees, 0.0174532925199433},
      {"180deg", kDegrees, 3.141592653589794},
      {"sinh 1", kDegrees, 1.1752011936438014},
      {"sqrt 2", kDegrees, 1.4142135623730951},
      // Strict and degrees together.
      {"2 sin 30", kDegrees | kStrict, 1.0},
      // Without the flag, radians.
      {"sin 30", kPlain, -0.9880316240928618},
  });
  ExpectFailures({
      {"tan 90", kDegrees, VEXAL_ERROR_DOMAIN, "^~~~~~"},
      {"2+tan(-270)", kDegrees, VEXAL_ERROR_DOMAIN, "  ^~~~~~~~~"},
      {"asin 2", kDegrees, VEXAL_ERROR_DOMAIN, "^~~~~~"},
      {"sin 1e16", kDegrees, VEXAL_ERROR_DOMAIN, "^~~~~~~~"},
      {"sin 30 2", kDegrees | kStrict, VEXAL_ERROR_ADJACENT_NUMBERS, "      ^"},
  });
}

TEST(DiagnosticTest, ErrorTextsInEnglishAndJapanese) {
  auto text = [](int kind, int language) {
    const VexalWideChar* t = Engine().error_text_w(kind, language);
    return std::u16string(reinterpret_cast<const char16_t*>(t));
  };
  EXPECT_EQ(text(VEXAL_ERROR_UNCLOSED, 0x11), u"閉じる括弧がありません");
  EXPECT_EQ(text(VEXAL_ERROR_DIVISION_BY_ZERO, 0x411), u"0で割っています");
  EXPECT_EQ(text(VEXAL_ERROR_UNKNOWN_NAME, 0x11), u"名前が定義されていません");
  EXPECT_EQ(text(VEXAL_ERROR_DIVISION_BY_ZERO, 0x409), u"Division by zero.");
  EXPECT_EQ(text(VEXAL_ERROR_DIVISION_BY_ZERO, 0), u"Division by zero.");
  // Every kind has its own sentence in both languages; other numbers share one.
  for (int kind = VEXAL_OK; kind <= VEXAL_ERROR_BAD_CALL; ++kind) {
    for (int other = kind + 1; other <= VEXAL_ERROR_BAD_CALL + 1; ++other) {
      EXPECT_NE(text(kind, 0x11), text(other, 0x11)) << kind << " " << other;
      EXPECT_NE(text(kind, 0x09), text(other, 0x09)) << kind << " " << other;
    }
  }
  EXPECT_EQ(text(-1, 0x09), text(99, 0x09));
}

}  // namespace
}  // namespace vexal_test

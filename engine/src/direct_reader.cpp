#include "direct_reader.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "builtin_tables.h"
#include "eval_error.h"
#include "fold_arithmetic.h"
#include "number_reader.h"
#include "term_folder.h"

namespace vexal {

namespace {

// Deepest nesting taken here. Each level here counts at most twice in any stage of the general
// reader, which starts at one: 1 + 2 × 99 stays within its bound of 200, so no text taken here
// would fail there for its nesting.
constexpr int kMaxDepth = 99;

// Character classes of the characters read here.
constexpr uint8_t kDigit = 1;      // 0-9
constexpr uint8_t kNameStart = 2;  // letters and "_"
constexpr uint8_t kNameChar = 4;   // what continues a name: letters, "_", digits, "."
constexpr uint8_t kTaken = 8;      // every character read here
constexpr uint8_t kScanStop = 16;  // where a look for a closing bracket or bar stops: ( ) | and 0
constexpr uint8_t kBlank = 32;     // the blanks read here: space, tab, line feed
constexpr uint8_t kSign = 64;      // + -
constexpr uint8_t kPostfix = 128;  // ! %
constexpr bool IsDirectChar(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
         c == u'_' || c == u'.' || c == u'+' || c == u'-' || c == u'*' || c == u'/' || c == u'^' ||
         c == u'(' || c == u')' || c == u'|' || c == u'!' || c == u'%' || c == u' ' || c == u'\t' ||
         c == u'\n';
}
struct CharClassTable {
  uint8_t classes[128] = {};
  constexpr CharClassTable() {
    for (int c = 0; c < 128; ++c) {
      const auto ch = static_cast<char16_t>(c);
      const bool digit = ch >= u'0' && ch <= u'9';
      const bool name_start =
          (ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z') || ch == u'_';
      classes[c] = static_cast<uint8_t>(
          (digit ? kDigit : 0) | (name_start ? kNameStart : 0) |
          (digit || name_start || ch == u'.' ? kNameChar : 0) | (IsDirectChar(ch) ? kTaken : 0) |
          (ch == u'(' || ch == u')' || ch == u'|' || ch == 0 ? kScanStop : 0) |
          (ch == u' ' || ch == u'\t' || ch == u'\n' ? kBlank : 0) |
          (ch == u'+' || ch == u'-' ? kSign : 0) | (ch == u'!' || ch == u'%' ? kPostfix : 0));
    }
  }
};
constexpr CharClassTable kCharClasses;

// Every test below takes only the characters read here, so that a text holding any other
// character is never taken in full (see kUncheckedPrefix). The position at which a list ends
// holds ")", "|" or the final zero: no test needs to look at the end of the list before it looks
// at a character, unless it looks for one of those three.
// A character beyond ASCII has the class of DEL, none: one load without a branch.
static_assert(kCharClasses.classes[0x7F] == 0);
uint8_t ClassOf(char16_t c) { return kCharClasses.classes[c < 128 ? c : 0x7F]; }
bool IsBlank(char16_t c) { return (ClassOf(c) & kBlank) != 0; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsNumberChar(char16_t c) { return IsDigit(c) || c == u'.'; }
bool IsNameStart(char16_t c) { return (ClassOf(c) & kNameStart) != 0; }
bool IsNameChar(char16_t c) { return (ClassOf(c) & kNameChar) != 0; }

bool StartsOperand(char16_t c) {
  return IsNumberChar(c) || IsNameStart(c) || c == u'(' || c == u'|';
}

// An operand as the general reader's token would hold it.
struct Operand {
  double value;  // a number's magnitude, or a call's result before its sign
  int32_t sign;  // +1 or -1
  int depth;     // nesting inside the operand

  // A number's magnitude times -1 is its negation (magnitudes are never NaN), so both kinds
  // take their sign the same way.
  double Signed() const { return sign < 0 ? -value : value; }
};

double Apply(int32_t func_index, double list_value) {
  return kFunctionTable[func_index].routine(SumTerms(list_value));
}

// The text is read without a first look at its characters: the reader takes none but its own,
// so it gives up on a text with any other character once it reaches that character. A long
// text is looked at once the reader is this far into it, so that such a character further on
// costs at most this much reading in vain.
constexpr size_t kUncheckedPrefix = 64;

// Counts one level of recursion for as long as it lives.
class DepthStep {
 public:
  explicit DepthStep(int& depth) : depth_(depth) { ++depth_; }
  ~DepthStep() { --depth_; }
  DepthStep(const DepthStep&) = delete;
  DepthStep& operator=(const DepthStep&) = delete;

 private:
  int& depth_;
};

class DirectReader {
 public:
  explicit DirectReader(const char16_t* text) : text_(text) {}

  // Reads and folds the list from the current position up to `end` or up to the character
  // `closer` where an operator could stand; `depth` receives the list's nesting.
  bool List(size_t end, char16_t closer, double& value, int& depth);

  // After a failure: true when a reading that had first looked at the whole text, and at each
  // bracket's end before reading it, would have failed at the same point (it fails there too).
  bool FailureIsFinal() const;

  size_t pos = 0;

 private:
  // Blanks are rare: the usual case is one test, and the run of blanks is read out of line.
  [[gnu::always_inline]] void SkipBlanks(size_t /*end*/) {
    if (IsBlank(text_[pos])) SkipBlankRun();
  }
  [[gnu::noinline]] void SkipBlankRun() {
    while (IsBlank(text_[pos])) ++pos;
  }
  bool ReadPlainLiteral(double& magnitude);
  bool ReadOperand(size_t end, int32_t negate, Operand& op);
  [[gnu::noinline]] bool ReadLiteralInFull(size_t end, double& magnitude);
  bool SignedOperand(size_t end, int32_t negate, Operand& op);
  [[gnu::noinline]] int32_t ReadSigns(size_t end);
  [[gnu::noinline]] bool ReadPostfixes(size_t end, Operand& op);
  NameMatch ReadName();
  bool Primary(size_t end, int32_t sign, Operand& op);
  [[gnu::noinline]] bool NameOperand(size_t end, int32_t sign, Operand& op);
  bool LoneLiteralArgument(size_t end, FunctionRoutine routine, int32_t sign, Operand& op);
  bool Bars(size_t end, int32_t sign, Operand& op);
  bool BracketContents(size_t end, double& value, int& depth);
  [[gnu::noinline]] bool BracketOperand(size_t end, int32_t sign, Operand& op);
  bool FindClosingBar(size_t end, size_t& close) const;
  bool Chain(size_t end, double& value, int& depth);
  bool Exponent(size_t end, double& exponent, int& depth);
  // Reads with `read` one level of nesting deeper, within the nesting bound.
  bool Nested(bool (DirectReader::*read)(size_t, double&, int&), size_t end, double& value,
              int& depth) {
    DepthStep step(depth_);
    return depth_ <= kMaxDepth && (this->*read)(end, value, depth);
  }

  bool RestIsTaken();

  const char16_t* text_;
  int depth_ = 0;
  size_t look_at_rest_from_ = kUncheckedPrefix;
};

// The usual number literal at the current position: up to 19 digits with at most one point,
// not extended by a further point or an exponent marker, and converted by the short path. Reads
// it, or returns false and leaves it to ReadNumberLiteral. No test looks at the end of the list:
// the character there (")", "|" or the final zero) neither continues nor extends a literal.
[[gnu::always_inline]] inline bool DirectReader::ReadPlainLiteral(double& magnitude) {
  size_t p = pos;
  uint64_t digits = 0;
  uint32_t digit;
  while ((digit = static_cast<uint32_t>(text_[p]) - u'0') <= 9) {
    digits = digits * 10 + digit;
    ++p;
  }
  int digit_count = static_cast<int>(p - pos);
  int fraction_digits = 0;
  if (text_[p] == u'.') {
    const size_t fraction_start = ++p;
    while ((digit = static_cast<uint32_t>(text_[p]) - u'0') <= 9) {
      digits = digits * 10 + digit;
      ++p;
    }
    fraction_digits = static_cast<int>(p - fraction_start);
    digit_count += fraction_digits;
  }
  // Up to 19 digits, and no second point, which would extend the literal or make it fail.
  if (static_cast<unsigned>(digit_count - 1) >= 19 || text_[p] == u'.') return false;
  const char16_t next = text_[p] | 0x20;  // e, E, d, D alike
  if (next == u'e' || next == u'd') {
    // A marker counts before a digit or a point, or a sign and one of them: "30deg" is 30 deg.
    const char16_t after = text_[p + 1];
    if (IsNumberChar(after) || ((after == u'+' || after == u'-') && IsNumberChar(text_[p + 2]))) {
      return false;
    }
  }
  if (!ConvertShortDecimal(digits, fraction_digits, magnitude)) return false;
  pos = p;
  return true;
}

// An operand with the "!" and "%" after it, as SignedOperand reads it. The most frequent ones,
// a number literal, a bracket and bars without sign or blank before them, are read here at once.
inline bool DirectReader::ReadOperand(size_t end, int32_t negate, Operand& op) {
  const char16_t c = text_[pos];
  if (IsDigit(c)) {
    double magnitude;
    if (!ReadPlainLiteral(magnitude) && !ReadLiteralInFull(end, magnitude)) return false;
    op = Operand{magnitude, negate, 0};
  } else if (c == u'(') {
    if (!BracketOperand(end, negate, op)) return false;
  } else if (c == u'|' && pos < end) {  // at the end of the list, the bar closes it
    if (!Bars(end, negate, op)) return false;
  } else if (IsNameStart(c)) {
    if (!NameOperand(end, negate, op)) return false;
  } else {
    return SignedOperand(end, negate, op);
  }
  if (ClassOf(text_[pos]) & (kBlank | kPostfix)) [[unlikely]] {
    // The operand without the negation (its own sign is +) becomes the only item of a postfix
    // operator's wrapper.
    op.sign = 1;
    if (!ReadPostfixes(end, op)) return false;
    op.sign = negate;
  }
  return true;
}

// Any number literal, the usual one included.
bool DirectReader::ReadLiteralInFull(size_t end, double& magnitude) {
  return ReadNumberLiteral(text_, pos, end, nullptr, magnitude);
}

// The most frequent function argument, a bracket holding a plain literal alone, with or
// without a "-" before it, as the full path below reads it (BracketContents and List): the
// function's value, or false with nothing read.
bool DirectReader::LoneLiteralArgument(size_t end, FunctionRoutine routine, int32_t sign,
                                       Operand& op) {
  if (text_[pos] != u'(' || depth_ >= kMaxDepth) return false;
  const size_t open = pos;
  const bool minus = text_[pos + 1] == u'-';
  pos += minus ? 2 : 1;
  double magnitude;
  if (IsDigit(text_[pos]) && ReadPlainLiteral(magnitude) && text_[pos] == u')') {
    ++pos;
    SkipBlanks(end);
    if (text_[pos] != u'!' && text_[pos] != u'%' && text_[pos] != u'^') {
      // The list's value, the bracket one level deeper, the call one more.
      op = Operand{routine(SumTerms(minus ? -magnitude : magnitude)), sign, 2};
      return true;
    }
  }
  pos = open;
  return false;
}

// Signs, the operand, and the "!" and "%" after it; `negate` is -1 after a "-" operator. Blanks,
// signs and postfix operators are rare around an operand: one look at the character before
// and after it rules each group out.
bool DirectReader::SignedOperand(size_t end, int32_t negate, Operand& op) {
  int32_t sign = 1;
  if (ClassOf(text_[pos]) & (kBlank | kSign)) sign = ReadSigns(end);
  if (pos >= end || !Primary(end, sign, op)) return false;
  if ((ClassOf(text_[pos]) & (kBlank | kPostfix)) && !ReadPostfixes(end, op)) return false;
  op.sign *= negate;
  return true;
}

// The blanks and signs before an operand: the sign they give it.
int32_t DirectReader::ReadSigns(size_t end) {
  SkipBlanks(end);
  int32_t sign = 1;
  while ((text_[pos] == u'+' || text_[pos] == u'-')) {
    if (text_[pos] == u'-') sign = -sign;
    ++pos;
    SkipBlanks(end);
  }
  return sign;
}

// The blanks and the "!" and "%" after an operand, each applied to it.
bool DirectReader::ReadPostfixes(size_t end, Operand& op) {
  SkipBlanks(end);
  while ((text_[pos] == u'!' || text_[pos] == u'%')) {
    // The operand, sign included, becomes the only item of the wrapper.
    int32_t func_index = text_[pos] == u'!' ? IndexFactorial : IndexPercent;
    ++pos;
    op = Operand{Apply(func_index, op.Signed()), 1, op.depth + 1};
    if (op.depth > kMaxDepth) return false;
    SkipBlanks(end);
  }
  return true;
}

bool DirectReader::Primary(size_t end, int32_t sign, Operand& op) {
  const char16_t c = text_[pos];
  if (IsNumberChar(c)) {
    double magnitude;
    if (!ReadPlainLiteral(magnitude) && !ReadLiteralInFull(end, magnitude)) {
      return false;
    }
    op = Operand{magnitude, sign, 0};
    return true;
  }
  if (c == u'(') return BracketOperand(end, sign, op);
  if (c == u'|') return Bars(end, sign, op);
  if (!IsNameStart(c)) return false;
  return NameOperand(end, sign, op);
}

// A constant, or a function with its argument, at the current position (a name's start).
bool DirectReader::NameOperand(size_t end, int32_t sign, Operand& op) {
  const NameMatch match = ReadName();
  if (match.kind == NameMatch::kConstant) {
    op = Operand{kConstantTable[match.row].value, sign, 0};
    return true;
  }
  if (match.kind != NameMatch::kFunction) return false;
  // The argument may hold another call.
  DepthStep step(depth_);
  if (depth_ > kMaxDepth) return false;
  SkipBlanks(end);
  if (pos >= end || text_[pos] == u'^') return false;  // a power written at the name
  const FunctionRoutine routine = kFunctionTable[match.row].routine;
  if (LoneLiteralArgument(end, routine, sign, op)) return true;
  Operand argument;
  if (text_[pos] == u'(') {
    double list_value;
    int list_depth;
    if (!BracketContents(end, list_value, list_depth)) return false;
    argument = Operand{SumTerms(list_value), 1, list_depth + 1};
    SkipBlanks(end);
    if (text_[pos] != u'!' && text_[pos] != u'%' && text_[pos] != u'^') {
      // The usual "f(x)": the bracket's contents are the function's list. The group's value
      // is its list's value with -0 made +0, the change the function's argument undergoes.
      op = Operand{routine(argument.value), sign, argument.depth + 1};
      return op.depth <= kMaxDepth;
    }
    // A postfix operator or a power after the bracket belongs to the argument: the bracket
    // is then the operand in the function's list.
    while ((text_[pos] == u'!' || text_[pos] == u'%')) {
      int32_t func_index = text_[pos] == u'!' ? IndexFactorial : IndexPercent;
      ++pos;
      argument = Operand{Apply(func_index, argument.Signed()), 1, argument.depth + 1};
      SkipBlanks(end);
    }
  } else if (!SignedOperand(end, 1, argument)) {  // one operand: "sin 2", "sin -x"
    return false;
  }
  // Powers after the argument belong to it.
  double value = argument.Signed();
  int depth = argument.depth;
  if (text_[pos] == u'^') {
    ++pos;
    ListFold list;
    if (argument.sign < 0) {
      // -a^b is (-1)·a^b here too.
      list.AddFactor(-1.0);
      argument.sign = 1;
    }
    double exponent;
    int exponent_depth;
    if (!Exponent(end, exponent, exponent_depth)) return false;
    list.AddFactor(Power(argument.Signed(), exponent));
    list.CloseTerm();
    value = list.sum;
    if (exponent_depth + 1 > depth) depth = exponent_depth + 1;
  }
  op = Operand{routine(SumTerms(value)), sign, depth + 2};
  return op.depth <= kMaxDepth;
}

// The name at the current position, read and looked up.
NameMatch DirectReader::ReadName() {
  const char16_t* const name = text_ + pos;
  size_t length = 1;
  while (IsNameChar(name[length])) ++length;
  pos += length;
  return FindName(std::u16string_view(name, length));
}

// The closing bar of the bars pair whose contents start at the current position, found as
// the general reader finds it: the first bar outside brackets (none when a ")" closes more than
// was opened).
bool DirectReader::FindClosingBar(size_t end, size_t& close) const {
  int open = 0;
  for (close = pos;; ++close) {
    // The end of the list holds a stop character too.
    while (!(ClassOf(text_[close]) & kScanStop)) ++close;
    if (close >= end || text_[close] == u'\0') return false;
    const char16_t c = text_[close];
    if (c == u'(') {
      ++open;
    } else if (c == u')') {
      if (open-- == 0) return false;
    } else if (open == 0) {
      return true;  // "|"
    }
  }
}

// The list of the bracket at the current position, up to the ")" that closes it, read without
// a call of its own where the bracket's operand is read (a function's argument, an operand).
// The list ends at the first ")" that stands where an operator could: everything the list reads
// before it holds as many "(" as ")" (a bars pair too, see FindClosingBar), so that ")" is the
// one that the general reader, counting brackets, finds to close it.
[[gnu::always_inline]] inline bool DirectReader::BracketContents(size_t end, double& value,
                                                                 int& depth) {
  ++pos;
  {
    DepthStep step(depth_);
    if (depth_ > kMaxDepth || !List(end, u')', value, depth)) return false;
  }
  if (pos >= end || text_[pos] != u')') return false;
  ++pos;
  return true;
}

// A bracket at the current position as an operand with the sign given. Out of line, so that the
// list's loop stays free of the recursion's registers.
bool DirectReader::BracketOperand(size_t end, int32_t sign, Operand& op) {
  double value;
  int depth;
  if (!BracketContents(end, value, depth)) return false;
  op = Operand{SumTerms(value), sign, depth + 1};
  return true;
}

// A bars pair at the current position: the absolute value of its list, which ends at the
// closing bar.
bool DirectReader::Bars(size_t end, int32_t sign, Operand& op) {
  ++pos;
  size_t close;
  if (!FindClosingBar(end, close)) return false;
  double value;
  int depth;
  {
    DepthStep step(depth_);
    // No ")" closes a list inside: it ends at the bar.
    if (depth_ > kMaxDepth || !List(close, u'\0', value, depth)) return false;
  }
  if (pos != close) return false;
  ++pos;
  op = Operand{std::fabs(SumTerms(value)), sign, depth + 1};
  return true;
}

// The exponent after a "^", the chain read one level deeper. The usual one, a plain literal
// that ends the chain, is read here as the chain would read it.
bool DirectReader::Exponent(size_t end, double& exponent, int& depth) {
  if (IsDigit(text_[pos]) && depth_ < kMaxDepth) {
    const size_t start = pos;
    if (ReadPlainLiteral(exponent) && !(ClassOf(text_[pos]) & (kBlank | kPostfix)) &&
        text_[pos] != u'^') {
      depth = 0;
      return true;
    }
    pos = start;
  }
  return Nested(&DirectReader::Chain, end, exponent, depth);
}

// The power chain after a "^": an operand, and the chain after a further "^" as its exponent.
bool DirectReader::Chain(size_t end, double& value, int& depth) {
  Operand op;
  if (!ReadOperand(end, 1, op)) return false;
  if (text_[pos] == u'^') {
    ++pos;
    double exponent;
    int exponent_depth;
    if (!Exponent(end, exponent, exponent_depth)) return false;
    if (op.sign < 0) {
      // -a^b is (-1)·a^b here too: the chain after the "^" before it is that product.
      ListFold product;
      product.AddFactor(-1.0);
      product.AddFactor(Power(op.value, exponent));
      product.CloseTerm();
      value = product.sum;
    } else {
      value = Power(op.value, exponent);
    }
    depth = op.depth > exponent_depth + 1 ? op.depth : exponent_depth + 1;
    return true;
  }
  value = op.Signed();
  depth = op.depth;
  return true;
}

// True when every character from `from` to the final zero is one this reader takes.
bool TakesAll(const char16_t* from) {
  while ((ClassOf(*from) & kTaken) != 0) ++from;
  return *from == u'\0';
}

bool DirectReader::FailureIsFinal() const {
  // Every character is one read here: the first look passes.
  if (!TakesAll(text_)) return false;
  // Each bracket being read has its "(" before the position and its ")", if any, after it;
  // every other "(" before the position was closed by a ")" before it. They all close when the
  // count of those still open comes back to zero further on.
  int open = 0;
  const char16_t* c = text_;
  for (; c != text_ + pos; ++c) open += (*c == u'(') - (*c == u')');
  for (; open > 0 && *c != u'\0'; ++c) open += (*c == u'(') - (*c == u')');
  return open == 0;
}

// Looks once at the rest of the text from the current position: false when it holds a
// character this reader does not take (the text then goes to the general reader).
[[gnu::noinline]] bool DirectReader::RestIsTaken() {
  look_at_rest_from_ = SIZE_MAX;
  return TakesAll(text_ + pos);
}

bool DirectReader::List(size_t end, char16_t closer, double& value, int& depth) {
  ListFold fold;
  int list_depth = 0;
  int32_t negate = 1;
  bool divide = false;
  for (;;) {
    if (pos >= look_at_rest_from_ && !RestIsTaken()) [[unlikely]]
      return false;
    Operand op;
    if (!ReadOperand(end, negate, op)) return false;
    int factor_depth = op.depth;
    double factor_value;
    if (text_[pos] == u'^') {
      ++pos;
      bool minus_one = false;
      if (op.sign < 0) {
        // -a^b is (-1)·a^b: the sign leaves the base as a factor of its own.
        minus_one = true;
        op.sign = 1;
      }
      double exponent;
      int exponent_depth;
      if (!Exponent(end, exponent, exponent_depth)) return false;
      if (exponent_depth + 1 > factor_depth) factor_depth = exponent_depth + 1;
      if (divide) {
        // The divisor's power is taken before the reciprocal, inside its own list.
        ListFold divisor;
        if (minus_one) divisor.AddFactor(-1.0);
        divisor.AddFactor(Power(op.Signed(), exponent));
        divisor.CloseTerm();
        factor_value = Apply(IndexReverse, divisor.sum);
        ++factor_depth;
      } else {
        if (minus_one) fold.AddFactor(-1.0);
        factor_value = Power(op.Signed(), exponent);
      }
    } else if (divide) {
      factor_value = Apply(IndexReverse, op.Signed());
      ++factor_depth;
    } else {
      factor_value = op.Signed();
    }
    fold.AddFactor(factor_value);
    if (factor_depth > list_depth) {
      list_depth = factor_depth;
      if (list_depth > kMaxDepth) [[unlikely]]
        return false;
    }

    // What follows the factor (every operand read leaves the position after its blanks).
    negate = 1;
    divide = false;
    if (pos >= end || text_[pos] == closer) break;
    const char16_t c = text_[pos];
    if (c == u'+' || c == u'-') {
      fold.CloseTerm();
      negate = c == u'-' ? -1 : 1;
    } else if (c == u'*' || c == u'/') {
      divide = c == u'/';
    } else if (StartsOperand(c)) {
      continue;  // juxtaposition
    } else {
      return false;
    }
    ++pos;  // the operand that must follow is read next; anything else is given up
  }
  fold.CloseTerm();
  value = fold.sum;
  depth = list_depth;
  return true;
}

// The end given to the list of the whole text, which ends at its final zero instead.
constexpr size_t kWholeText = SIZE_MAX;

}  // namespace

DirectOutcome ReadAndFoldDirectly(const char16_t* text, double& value) {
  DirectReader reader(text);
  int depth;
  try {
    if (!reader.List(kWholeText, u'\0', value, depth) || depth >= kMaxDepth) {
      return DirectOutcome::kNeedsGeneralReader;
    }
  } catch (const EvalError&) {
    // The text may hold, further on, a character this reader does not take, or a bracket being
    // read may not close: the general reader then decides, from the start.
    return reader.FailureIsFinal() ? DirectOutcome::kFailure : DirectOutcome::kNeedsGeneralReader;
  }
  return DirectOutcome::kValue;
}

}  // namespace vexal

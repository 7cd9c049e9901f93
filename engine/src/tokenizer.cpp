// Reads an expression text into a tree of token lists and rejects malformed input.
#include <bit>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "builtin_tables.h"
#include "diagnosis.h"
#include "eval_error.h"
#include "fp_environment.h"
#include "number_reader.h"
#include "term_folder.h"
#include "token.h"

namespace vexal {

namespace {

enum ReadResult { ReadOk = 0, ReadEnd = -1 };

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n'; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsNumberChar(char16_t c) { return IsDigit(c) || c == u'.'; }
bool IsLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool IsNameStart(char16_t c) { return IsLetter(c) || c == u'_'; }
bool IsNameChar(char16_t c) { return IsNameStart(c) || IsDigit(c) || c == u'.'; }
bool IsOperatorChar(char16_t c) {
  return c == u'+' || c == u'-' || c == u'*' || c == u'/' || c == u'^';
}
// Operators that may not start an operand's place: "*", "/" and "^".
bool IsBinaryOnly(const Token& t) {
  return t.kind == TokTimes || t.kind == TokDivide || t.kind == TokPower;
}

// Fails where a token stands: the failure's place is the token's span in a diagnosing reading.
[[noreturn]] void FailAtToken(int kind, const Token& t) {
  throw EvalError{kind, -1, 0, SpanOf(t), SpanOf(t)};
}

// The position of the first "(", ")" or "|" from `pos` on, or `end`.
size_t FindBracketChar(const char16_t* text, size_t pos, size_t end) {
#if defined(__SSE2__)
  const __m128i open = _mm_set1_epi16(u'(');
  const __m128i close = _mm_set1_epi16(u')');
  const __m128i bar = _mm_set1_epi16(u'|');
  while (pos + 8 <= end) {
    const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + pos));
    const __m128i found =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(chars, open), _mm_cmpeq_epi16(chars, close)),
                     _mm_cmpeq_epi16(chars, bar));
    const int mask = _mm_movemask_epi8(found);
    if (mask != 0)
      return pos + static_cast<size_t>(std::countr_zero(static_cast<unsigned>(mask))) / 2;
    pos += 8;
  }
#endif
  while (pos < end && text[pos] != u'(' && text[pos] != u')' && text[pos] != u'|') ++pos;
  return pos;
}

// Room to reserve for the tokens of a text of `length` characters: each token takes at least
// one character, so short texts never regrow their list.
int32_t ListReserve(size_t length) { return length < 32 ? static_cast<int32_t>(length) : 32; }

// A range of the text being read; `end` is where this reading's text ends (the whole text,
// or the closing character of a bracket).
class Reader {
 public:
  // A reader of a parenthesis's contents also ends at the ")" that closes it.
  Reader(Arena& arena, const char16_t* text, size_t pos, size_t end, Nesting& nesting,
         Diagnosis* diagnosis, bool closes_at_parenthesis = false)
      : arena_(arena),
        text_(text),
        pos_(pos),
        end_(end),
        nesting_(nesting),
        diagnosis_(diagnosis),
        stop_(closes_at_parenthesis ? u')' : u'\0') {}

  ReadResult ReadToken(TokenList& list);

  // Reads the rest of a list into `list` (empty, its first storage reserved). Once the list is
  // long, each piece of it that the tokens after it can no longer change is checked, normalised
  // and folded on into `folder` (which counts the fold's nesting in `fold_nesting`), and its
  // storage is released, so that a long list needs no more room than a piece. Returns whether
  // a piece was folded; `list` holds the tokens after the last piece, or the whole list.
  bool ReadFoldingPieces(TokenList& list, TermFolder& folder, Nesting& normalize_nesting,
                         Nesting& fold_nesting);

 private:
  bool AtEnd() const { return pos_ >= end_ || text_[pos_] == stop_; }
  // The character at the position, or a zero at the end. Before `end_` only a ")" can be the
  // stop character, so a look for any other character needs no look at the end.
  char16_t Peek() const { return pos_ < end_ ? text_[pos_] : u'\0'; }
  void SkipBlanks() {
    while (pos_ < end_ && IsBlank(text_[pos_])) ++pos_;
  }

  // In a diagnosing reading: records where `token` stands, from `start` up to `end` (or the
  // current position), without the blanks before `end`.
  void Mark(Token& token, size_t start, size_t end = SIZE_MAX) {
    if (diagnosis_ != nullptr) [[unlikely]]
      RecordSpan(token, start, end == SIZE_MAX ? pos_ : end);
  }
  [[gnu::noinline]] void RecordSpan(Token& token, size_t start, size_t end) {
    while (end > start + 1 && IsBlank(text_[end - 1])) --end;
    SetSpan(token, diagnosis_->Record(start, end - start));
  }
  // The same for a call, with its opener (its bracket, bar, name or postfix operator), where a
  // nesting failure found when the call's list is folded stands.
  void MarkCall(Token& call, size_t start, size_t end, size_t opener, size_t opener_length) {
    if (diagnosis_ != nullptr) [[unlikely]]
      RecordCallSpan(call, start, end, opener, opener_length);
  }
  [[gnu::noinline]] void RecordCallSpan(Token& call, size_t start, size_t end, size_t opener,
                                        size_t opener_length) {
    RecordSpan(call, start, end);
    diagnosis_->RecordOpener(SpanOf(call), opener, opener_length);
  }
  // Runs `fold`, a fold of tokens while the text is still being read. A diagnosing reading reads
  // on past a failure of such a fold: it keeps the first one and folds nothing more.
  template <typename Fold>
  void FoldDuringReading(Fold fold) {
    if (diagnosis_ == nullptr) [[likely]] {
      fold();
    } else if (diagnosis_->fold_failure.code == VEXAL_OK) {
      try {
        fold();
      } catch (const EvalError& error) {
        diagnosis_->fold_failure = error;
      }
    }
  }
  // Where a token recorded by Mark starts (a diagnosing reading only).
  size_t StartOf(const Token& token) const {
    return static_cast<size_t>(diagnosis_->At(SpanOf(token)).position);
  }
  bool Strict() const { return diagnosis_ != nullptr && diagnosis_->strict; }
  // A diagnosing reading fails at a bracket or call beyond the nesting bound, where it stands;
  // any other reading fails there too, by the nesting guard that follows.
  void CheckNestingAt(size_t start, size_t length) const {
    if (diagnosis_ != nullptr && nesting_.depth >= kMaxNesting) {
      RaiseEvalErrorAt(VEXAL_ERROR_TOO_DEEP, start, length);
    }
  }
  // Strict reading, before a number literal at `start`: fails when only blanks stand between
  // it and the literal read before it.
  void CheckNotAdjacent(size_t start) const;
  // Strict reading, after a number literal from `start` to the position: fails when the
  // conversion would drop a tail of it.
  void CheckConvertsWhole(size_t start) const;
  // The end of the run of number characters from `start`: a malformed literal's extent.
  size_t NumberRunEnd(size_t start) const;

  void ReadNumber(TokenList& list, int32_t sign);
  // Applies the "!" and "%" that follow an operand to it.
  [[gnu::noinline]] void ReadPostfix(Token& operand);
  // Reads a bracket or bars pair at the current position; returns its checked contents and
  // the function it stands for ("nothing" or "abs").
  TokenList ReadBracketContents(int32_t& func_index);
  [[gnu::noinline]] void ReadName(TokenList& list, int32_t sign);
  // Reads a power chain's "^" and operands into `list`, after its base: a function's name (the
  // call, which still waits for its argument) or a function's argument. A chain of links too long
  // for the nesting bound fails as it is read.
  void ReadPowerChain(TokenList& list);
  // Appends every token of `tokens` to `list`.
  void AppendTokens(TokenList& list, const TokenList& tokens);
  [[gnu::noinline]] void ReadBracket(TokenList& list, int32_t sign);
  // Reads one operand after "^" (or a function's argument) into `list` and checks it; when there
  // is none, fails with `kind` at `start`, `length` (the "^", or the function's name).
  void ReadOperandInto(TokenList& list, int kind, size_t start, size_t length);
  // Folds a call's list ahead of its place into a single TokFolded token, which takes the place
  // of the list once the storage of the call's list has been released.
  Token FoldListAhead(TokenList& items);

  // A list being folded in pieces as it is read: where its storage starts again after each
  // piece, the fold, and the power chain that the list ends in: its "^" count, at most the depth
  // that its fold nests, and the position of the last "^" looked at.
  struct PieceFold {
    TokenList base;
    Arena::Mark mark;
    TermFolder& folder;
    Nesting& normalize_nesting;
    Nesting& fold_nesting;
    bool folded = false;
    int32_t chain_links = 0;
    int32_t last_power = -1;
  };
  // Checks, normalises and folds `list` as a piece, releases its storage and starts it again.
  void FoldPieceAndRestart(TokenList& list, PieceFold& fold);
  // The same, and then appends `carried`, the token that follows the piece, to the new list (a
  // call's list, which would be released with the piece, is folded ahead first).
  void FoldPieceCarrying(TokenList& list, PieceFold& fold, Token carried);
  // Checks the last piece of a list folded in pieces (which fails unless it ends with an
  // operand), folds it and gives the whole list's value as the token that stands for it, with
  // how deep its stages went.
  Token FoldLastPiece(TokenList& piece, TermFolder& folder, Nesting& normalize_nesting,
                      Nesting& fold_nesting);
  // After a "^" was appended to `list`: counts its chain, and fails when it is too long for the
  // nesting bound.
  void AfterPower(const TokenList& list, PieceFold& fold);
  // A new list holding `token` alone.
  TokenList ListOf(const Token& token);

  Arena& arena_;
  const char16_t* text_;
  size_t pos_;
  size_t end_;
  Nesting& nesting_;
  Diagnosis* diagnosis_;
  // A character that ends the reading before `end_`: ")" for a parenthesis's contents, and
  // otherwise the text's final zero, which lies at or after `end_`.
  char16_t stop_;
};

// Checks a non-empty list. The first fault in reading order is the one reported: an operator
// that stands where an operand should (at the start, or after another operator), or an operator
// at the end.
void CheckOperatorSequence(const TokenList& list) {
  if (IsBinaryOnly(list[0])) FailAtToken(VEXAL_ERROR_MISSING_OPERAND, list[0]);
  for (int32_t i = 1; i < list.count; ++i) {
    if (IsBinaryOnly(list[i]) && IsOperatorToken(list[i - 1])) {
      FailAtToken(VEXAL_ERROR_MISSING_OPERAND, list[i]);
    }
  }
  if (IsOperatorToken(list.Last())) FailAtToken(VEXAL_ERROR_MISSING_OPERAND, list.Last());
}

// Whether `length` characters are digits with at most one point between or around them.
bool IsPlainLiteral(const char16_t* chars, size_t length) {
  if (length == 0 || length > 20) return false;
  int points = 0;
  for (size_t i = 0; i < length; ++i) {
    if (chars[i] == u'.') {
      ++points;
    } else if (!IsDigit(chars[i])) {
      return false;
    }
  }
  return points <= 1 && length > static_cast<size_t>(points);
}

// Tokens that a list gathers at least before a piece of it is folded.
constexpr int32_t kPieceTokens = 24;

// Tokens of a plain piece: numbers joined by "+", "-" and "*".
bool IsPlain(const Token& t) {
  return t.kind == TokNumber || t.kind == TokPlus || t.kind == TokMinus || t.kind == TokTimes;
}

// The checks of CheckOperatorSequence on a piece of a list that ends with an operand; `first`
// says whether the piece starts the list. Returns whether the piece is plain.
bool CheckOperatorSequencePiece(const TokenList& piece, bool first) {
  if (first && IsBinaryOnly(piece[0])) FailAtToken(VEXAL_ERROR_MISSING_OPERAND, piece[0]);
  bool plain = IsPlain(piece[0]);
  for (int32_t i = 1; i < piece.count; ++i) {
    if (IsBinaryOnly(piece[i]) && IsOperatorToken(piece[i - 1])) {
      FailAtToken(VEXAL_ERROR_MISSING_OPERAND, piece[i]);
    }
    plain &= IsPlain(piece[i]);
  }
  return plain;
}

// Normalises a checked piece of a list and folds it on, as one level of nesting like the whole
// list. The fold's nesting is the one `folder` counts with. A plain piece is folded as it was
// read, in one pass.
void FoldPiece(Arena& arena, TokenList& piece, bool plain, TermFolder& folder,
               Nesting& normalize_nesting, Nesting& fold_nesting) {
  if (plain) {
    ReachNesting(normalize_nesting, normalize_nesting.depth + 1);  // its normalisation's level
    NestingGuard guard(fold_nesting);
    folder.AddPlain(piece.data, piece.count);
    return;
  }
  NormalizeTokens(arena, piece, normalize_nesting);
  NestingGuard guard(fold_nesting);
  folder.Add(piece.data, piece.count);
}

ReadResult Reader::ReadToken(TokenList& list) {
  if (AtEnd()) return ReadEnd;
  char16_t c = text_[pos_];
  if (c >= 0x80) RaiseEvalErrorAt(VEXAL_ERROR_UNEXPECTED_CHARACTER, pos_, 1);
  if (IsBlank(c)) {
    SkipBlanks();
    if (AtEnd()) return ReadEnd;
    c = text_[pos_];
  }

  int32_t sign = 1;
  if ((c == u'+' || c == u'-') && (list.Empty() || IsOperatorToken(list.Last()))) {
    do {
      if (c == u'-') sign = -sign;
      const size_t sign_at = pos_++;
      SkipBlanks();
      // A sign without its operand; an operator where the operand should stand.
      if (AtEnd()) RaiseEvalErrorAt(VEXAL_ERROR_MISSING_OPERAND, sign_at, 1);
      c = text_[pos_];
      if (c == u'*' || c == u'/' || c == u'^' || c == u'!' || c == u'%') {
        RaiseEvalErrorAt(VEXAL_ERROR_MISSING_OPERAND, pos_, 1);
      }
    } while (c == u'+' || c == u'-');
  }

  if (IsNumberChar(c)) {
    ReadNumber(list, sign);
  } else if (IsNameStart(c)) {
    ReadName(list, sign);
  } else if (c == u'(' || c == u'|') {
    ReadBracket(list, sign);
  } else if (IsOperatorChar(c)) {
    list.Append(arena_, MakeOperator(c));
    ++pos_;
    Mark(list.Last(), pos_ - 1);
    return ReadOk;
  } else if (c == u'!' || c == u'%') {
    RaiseEvalErrorAt(VEXAL_ERROR_MISSING_OPERAND, pos_, 1);
  } else if (c == u')') {
    RaiseEvalErrorAt(VEXAL_ERROR_UNOPENED, pos_, 1);
  } else {
    if (Strict()) RaiseEvalErrorAt(VEXAL_ERROR_UNEXPECTED_CHARACTER, pos_, 1);
    ++pos_;  // an ignored character; a pending sign is lost with it
    if (list.Empty() || !IsOperand(list.Last())) return ReadOk;
  }

  // The list ends with an operand (every operand read ends with one).
  SkipBlanks();
  const char16_t next = Peek();
  if (next == u'!' || next == u'%') ReadPostfix(list.Last());
  return ReadOk;
}

void Reader::ReadPostfix(Token& operand) {
  // Each operator nests the operand one level deeper: a run of them as long as the bound fails
  // at once (its reading would fail later in any case), before the wrappers take more room.
  for (int32_t wrappers = 1;; ++wrappers) {
    SkipBlanks();
    const char16_t c = Peek();
    if (c != u'!' && c != u'%') break;
    if (wrappers >= kMaxNesting) RaiseEvalErrorAt(VEXAL_ERROR_TOO_DEEP, pos_, 1);
    ++pos_;
    WrapToken(arena_, operand, c == u'!' ? IndexFactorial : IndexPercent);
    // The wrapper reaches from its operand's start to the operator.
    if (diagnosis_ != nullptr) [[unlikely]]
      RecordCallSpan(operand, StartOf(operand.items[0]), pos_, pos_ - 1, 1);
  }
}

size_t Reader::NumberRunEnd(size_t start) const {
  size_t end = start;
  while (end < end_ && IsNumberChar(text_[end])) ++end;
  return end;
}

void Reader::CheckNotAdjacent(size_t start) const {
  const size_t after_literal = diagnosis_->last_literal_end;
  if (after_literal >= start) return;
  for (size_t i = after_literal; i < start; ++i) {
    if (!IsBlank(text_[i])) return;
  }
  RaiseEvalErrorAt(VEXAL_ERROR_ADJACENT_NUMBERS, after_literal, start - after_literal);
}

void Reader::CheckConvertsWhole(size_t start) const {
  // The longest prefix that converts: digits with an optional point (one digit at least), then
  // an optional exponent: a marker, an optional sign and digits.
  size_t i = start;
  while (i < pos_ && IsDigit(text_[i])) ++i;
  size_t digits = i - start;
  if (i < pos_ && text_[i] == u'.') {
    const size_t fraction = ++i;
    while (i < pos_ && IsDigit(text_[i])) ++i;
    digits += i - fraction;
  }
  if (digits > 0 && i < pos_) {
    size_t j = i + 1;  // after the marker
    if (j < pos_ && (text_[j] == u'+' || text_[j] == u'-')) ++j;
    const size_t exponent_start = j;
    while (j < pos_ && IsDigit(text_[j])) ++j;
    if (j > exponent_start) i = j;
  }
  if (digits == 0 || i != pos_) {
    RaiseEvalErrorAt(VEXAL_ERROR_MALFORMED_NUMBER, start, pos_ - start);
  }
}

void Reader::ReadNumber(TokenList& list, int32_t sign) {
  const size_t start = pos_;
  if (diagnosis_ != nullptr) [[unlikely]] {
    if (diagnosis_->strict) CheckNotAdjacent(start);
    // An overflow or invalid operation of a fold done while reading fails the evaluation once
    // the text has read well (the conversion below would end it now).
    if (FpEnvironment::ErrorRaised()) {
      if (diagnosis_->fold_failure.code == VEXAL_OK) {
        diagnosis_->fold_failure = EvalError{VEXAL_ERROR_OVERFLOW};
      }
      FpEnvironment::ClearFlags();
    }
  }
  double magnitude;
  if (!ReadNumberLiteral(text_, pos_, end_, &arena_, magnitude)) {
    RaiseEvalErrorAt(VEXAL_ERROR_MALFORMED_NUMBER, start, NumberRunEnd(start) - start);
  }
  list.Append(arena_, MakeNumber(magnitude, sign));
  if (diagnosis_ != nullptr) {
    Mark(list.Last(), start);
    if (diagnosis_->strict) {
      CheckConvertsWhole(start);
      diagnosis_->last_literal_end = pos_;
    }
  }
}

void Reader::ReadOperandInto(TokenList& list, int kind, size_t start, size_t length) {
  const int32_t before = list.count;
  if (ReadToken(list) == ReadEnd) RaiseEvalErrorAt(kind, start, length);
  // Nothing read (an ignored character, the one before the position) leaves an operator or
  // nothing at the end; an operator read leaves it at the end.
  if (list.count == before) RaiseEvalErrorAt(VEXAL_ERROR_UNEXPECTED_CHARACTER, pos_ - 1, 1);
  if (IsOperatorToken(list.Last())) RaiseEvalErrorAt(kind, start, length);
}

void Reader::ReadName(TokenList& list, int32_t sign) {
  size_t start = pos_;
  while (pos_ < end_ && IsNameChar(text_[pos_])) ++pos_;
  std::u16string_view name(text_ + start, pos_ - start);

  const NameMatch match = FindName(name);
  if (match.kind == NameMatch::kConstant) {
    list.Append(arena_, MakeNumber(kConstantTable[match.row].value, sign));
    Mark(list.Last(), start);
    return;
  }
  if (match.kind != NameMatch::kFunction) {
    RaiseEvalErrorAt(VEXAL_ERROR_UNKNOWN_NAME, start, name.size());
  }
  CheckNestingAt(start, name.size());
  NestingGuard guard(nesting_);  // the argument may hold another call

  const bool degrees = diagnosis_ != nullptr && diagnosis_->degrees;
  Token call = MakeCall(degrees ? DegreeRow(match.row) : match.row, sign);
  TokenList chain;
  SkipBlanks();
  if (Peek() == u'^') ReadPowerChain(chain);
  if (diagnosis_ != nullptr && Peek() == u'(') {
    // "sin()": the function has no argument (other readings fail at the empty brackets).
    size_t close = pos_ + 1;
    while (close < end_ && IsBlank(text_[close])) ++close;
    if (close < end_ && text_[close] == u')') {
      RaiseEvalErrorAt(VEXAL_ERROR_MISSING_ARGUMENT, start, close + 1 - start);
    }
  }
  if (Peek() == u'(') {
    // The usual "sin(x)": the function takes the bracket's contents as its list. Only a
    // postfix operator or a power after the bracket keeps the bracket as an operand.
    int32_t bracket_function;
    const size_t open = pos_;
    TokenList contents = ReadBracketContents(bracket_function);
    const size_t close = pos_;
    SkipBlanks();
    const char16_t next = Peek();
    if (next == u'!' || next == u'%' || next == u'^') {
      Token bracket = MakeCall(bracket_function, 1);
      bracket.items = contents;
      MarkCall(bracket, open, close, open, 1);
      ReadPostfix(bracket);
      call.items.Append(arena_, bracket);
    } else {
      call.items = contents;
    }
  } else {
    ReadOperandInto(call.items, VEXAL_ERROR_MISSING_ARGUMENT, start, name.size());
  }
  SkipBlanks();
  if (Peek() == u'^') ReadPowerChain(call.items);
  // A bracketed argument reached through a sign, "sin +(x)", needs no list of its own either
  // (the plain "sin(x)" was read straight into the list above).
  if (call.items.count == 1) {
    const Token& only = call.items[0];
    if (only.kind == TokCall && only.funcIndex == IndexNothing && only.sign == 1) {
      call.items = TokenList(only.items);
    }
  }
  // The call reaches from its name to the end of its argument.
  MarkCall(call, start, pos_, start, name.size());
  if (chain.Empty()) {
    list.Append(arena_, call);
    return;
  }
  WrapToken(arena_, call, IndexNothing);
  MarkCall(call, start, pos_, start, name.size());
  list.Append(arena_, call);
  AppendTokens(list, chain);
}

void Reader::AppendTokens(TokenList& list, const TokenList& tokens) {
  for (int32_t i = 0; i < tokens.count; ++i) list.Append(arena_, tokens[i]);
}

void Reader::ReadPowerChain(TokenList& list) {
  // Each operand but the last is one token: an operand that is a call by name takes every "^"
  // after its argument, and so ends the chain.
  for (int32_t links = 1; Peek() == u'^'; ++links) {
    const size_t power_at = pos_++;
    if (links >= kMaxNesting) RaiseEvalErrorAt(VEXAL_ERROR_TOO_DEEP, power_at, 1);
    list.Append(arena_, MakeOperator(TokPower));
    Mark(list.Last(), power_at);
    ReadOperandInto(list, VEXAL_ERROR_MISSING_OPERAND, power_at, 1);
    SkipBlanks();
  }
}

void Reader::ReadBracket(TokenList& list, int32_t sign) {
  const size_t open = pos_;
  int32_t func_index;
  TokenList contents = ReadBracketContents(func_index);
  Token call = MakeCall(func_index, sign);
  call.items = contents;
  MarkCall(call, open, pos_, open, 1);
  list.Append(arena_, call);
}

TokenList Reader::ReadBracketContents(int32_t& func_index) {
  const bool bars = text_[pos_] == u'|';
  const size_t open = pos_++;
  const size_t start = pos_;
  // Bars close at the first "|" outside the parentheses within them, which is looked for
  // first. A parenthesis closes at the first ")" outside the parentheses within it: its
  // contents are read up to the ")" at which their reading stops, since every bracket and bars
  // pair inside reads its own characters up to its closing one (and bars that would reach past
  // that ")" fail at it, as they fail within the contents when it is looked for first).
  size_t end = end_;
  for (int depth = 0; bars; ++pos_) {
    pos_ = FindBracketChar(text_, pos_, end_);
    if (pos_ >= end_) RaiseEvalErrorAt(VEXAL_ERROR_UNCLOSED, open, 1);  // never closed
    const char16_t c = text_[pos_];
    if (c == u'(') {
      ++depth;
    } else if (c == u')') {
      // A ")" directly inside bars: the one that closes the parenthesis the bars stand in
      // (which leaves them open), or one without an opening bracket.
      if (depth == 0) {
        if (stop_ == u')') RaiseEvalErrorAt(VEXAL_ERROR_UNCLOSED, open, 1);
        RaiseEvalErrorAt(VEXAL_ERROR_UNOPENED, pos_, 1);
      }
      --depth;
    } else if (depth == 0) {
      end = pos_;
      break;
    }
  }

  func_index = bars ? IndexAbs : IndexNothing;
  CheckNestingAt(open, 1);
  NestingGuard guard(nesting_);
  Reader reader(arena_, text_, start, end, nesting_, diagnosis_, /*closes_at_parenthesis=*/!bars);
  // Each token takes at least one character: room for those up to the first ")" or "|" when it
  // comes before any "(", and otherwise for a piece of a long list.
  size_t room = 0;
  while (room < 32 && start + room < end && text_[start + room] != u')' &&
         text_[start + room] != u'|' && text_[start + room] != u'(') {
    ++room;
  }
  const bool closes_first = start + room < end && text_[start + room] != u'(';
  if (!closes_first) room = 32;
  TokenList items;
  if (!bars && closes_first && text_[start + room] == u')' && IsPlainLiteral(text_ + start, room) &&
      diagnosis_ == nullptr) {
    // The usual "sin(0.5)": a number literal alone, read as reading the contents would.
    size_t literal_end = start;
    double magnitude;
    if (!ReadNumberLiteral(text_, literal_end, end, &arena_, magnitude)) {
      RaiseEvalError(VEXAL_ERROR_MALFORMED_NUMBER);
    }
    if (literal_end == start + room) {
      items.Reserve(arena_, 1);
      items.Append(arena_, MakeNumber(magnitude, 1));
      pos_ = literal_end + 1;
      return items;
    }
  }
  items.Reserve(arena_, ListReserve(room + 1));
  // A long list is folded as it is read, as a list of its own whose nesting counts at its
  // later place: it is normalised and folded there as its stages went here.
  const TokenList base = items;
  const Arena::Mark mark = arena_.GetMark();
  Nesting normalize_nesting;
  Nesting fold_nesting;
  TermFolder folder(fold_nesting, diagnosis_ != nullptr);
  const bool folded = reader.ReadFoldingPieces(items, folder, normalize_nesting, fold_nesting);
  // The reading ends at the closing character, or at the end of the text for a parenthesis
  // never closed.
  if (reader.pos_ >= end_) RaiseEvalErrorAt(VEXAL_ERROR_UNCLOSED, open, 1);
  pos_ = reader.pos_ + 1;
  if (folded) {
    const Token whole = FoldLastPiece(items, folder, normalize_nesting, fold_nesting);
    arena_.Rewind(mark);
    items = base;
    items.Append(arena_, whole);
    return items;
  }
  while (items.count == 1 && items[0].kind == TokCall && items[0].funcIndex == func_index &&
         items[0].sign == 1) {
    TokenList inner = items[0].items;
    items = inner;
  }
  // Empty brackets or bars.
  if (items.Empty()) RaiseEvalErrorAt(VEXAL_ERROR_EMPTY, open, pos_ - open);
  CheckOperatorSequence(items);
  return items;
}

bool Reader::ReadFoldingPieces(TokenList& list, TermFolder& folder, Nesting& normalize_nesting,
                               Nesting& fold_nesting) {
  PieceFold fold{list, arena_.GetMark(), folder, normalize_nesting, fold_nesting};
  for (;;) {
    const int32_t before = list.count;
    if (ReadToken(list) == ReadEnd) break;
    // An ignored character adds no token: the tokens were looked at when they came.
    if (list.count == before) continue;
    const int32_t last = list.count - 1;
    if (list[last].kind == TokPower) {
      AfterPower(list, fold);
      continue;
    }
    // A piece ends after an operand that the next token can no longer change: the next token
    // is no "^". Short lists are folded whole at the end.
    if (last < kPieceTokens || !IsOperand(list[last - 1])) continue;
    const Token next = list[last];
    list.count = last;
    FoldPieceCarrying(list, fold, next);
  }
  return fold.folded;
}

void Reader::FoldPieceAndRestart(TokenList& list, PieceFold& fold) {
  const bool plain = CheckOperatorSequencePiece(list, !fold.folded);
  FoldDuringReading([&] {
    FoldPiece(arena_, list, plain, fold.folder, fold.normalize_nesting, fold.fold_nesting);
  });
  arena_.Rewind(fold.mark);
  list = fold.base;
  fold.folded = true;
}

void Reader::FoldPieceCarrying(TokenList& list, PieceFold& fold, Token carried) {
  Token folded_items = MakeFolded(0.0, 0, 0);
  if (carried.kind == TokCall)
    FoldDuringReading([&] { folded_items = FoldListAhead(carried.items); });
  FoldPieceAndRestart(list, fold);
  if (carried.kind == TokCall) carried.items = ListOf(folded_items);
  list.Append(arena_, carried);
}

Token Reader::FoldLastPiece(TokenList& piece, TermFolder& folder, Nesting& normalize_nesting,
                            Nesting& fold_nesting) {
  const bool plain = CheckOperatorSequencePiece(piece, false);
  if (IsOperatorToken(piece.Last())) FailAtToken(VEXAL_ERROR_MISSING_OPERAND, piece.Last());
  double value = 0.0;
  FoldDuringReading([&] {
    FoldPiece(arena_, piece, plain, folder, normalize_nesting, fold_nesting);
    value = folder.Finish();
  });
  return MakeFolded(value, normalize_nesting.peak, fold_nesting.peak);
}

TokenList Reader::ListOf(const Token& token) {
  TokenList list;
  list.Reserve(arena_, 1);
  list.Append(arena_, token);
  return list;
}

void Reader::AfterPower(const TokenList& list, PieceFold& fold) {
  const int32_t last = list.count - 1;
  if (last == 0) return;  // fails its check
  if (last < 2 || list[last - 2].kind != TokPower) {
    fold.chain_links = 1;
  } else if (fold.last_power != last - 2) {
    fold.chain_links = 1;  // the chain's start was read elsewhere (at a function's name)
  } else if (++fold.chain_links >= kMaxNesting) {
    // Its fold would nest deeper than the bound.
    RaiseEvalErrorAt(VEXAL_ERROR_TOO_DEEP, pos_ - 1, 1);
  }
  fold.last_power = last;
}

Token Reader::FoldListAhead(TokenList& items) {
  Nesting normalize_nesting;
  Nesting fold_nesting;
  NormalizeTokens(arena_, items, normalize_nesting);
  const double value = FoldTokens(items.data, items.count, fold_nesting, diagnosis_ != nullptr);
  return MakeFolded(value, normalize_nesting.peak, fold_nesting.peak);
}

}  // namespace

double ReadAndFoldExpression(Arena& arena, const char16_t* text, Nesting& nesting,
                             Diagnosis* diagnosis) {
  size_t length = 0;
  while (text[length] != u'\0') ++length;
  Reader reader(arena, text, 0, length, nesting, diagnosis);
  TokenList list;
  list.Reserve(arena, ListReserve(length));
  // The top-level list is folded in pieces as it is read: a long text needs no more room than
  // its largest piece.
  TermFolder folder(nesting, diagnosis != nullptr);
  const bool folded = reader.ReadFoldingPieces(list, folder, nesting, nesting);
  if (list.Empty()) RaiseEvalError(VEXAL_ERROR_EMPTY);  // an empty expression
  // The operators in the list first, in reading order, then the one at its end.
  const bool plain = CheckOperatorSequencePiece(list, !folded);
  if (IsOperatorToken(list.Last())) FailAtToken(VEXAL_ERROR_MISSING_OPERAND, list.Last());
  // The whole text has read well: a failure of a fold done while it was read comes now.
  if (diagnosis != nullptr && diagnosis->fold_failure.code != VEXAL_OK) {
    throw diagnosis->fold_failure;
  }
  FoldPiece(arena, list, plain, folder, nesting, nesting);
  return folder.Finish();
}

}  // namespace vexal

// Reads an expression text into a tree of token lists and rejects malformed input.
#include <bit>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "builtin_tables.h"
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

void Fail() { RaiseEvalError(1); }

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
         bool closes_at_parenthesis = false)
      : arena_(arena),
        text_(text),
        pos_(pos),
        end_(end),
        nesting_(nesting),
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
  // Reads one operand after "^" (or a function's argument) into `list` and checks it.
  void ReadOperandInto(TokenList& list);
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
  // Folds the last piece of a list folded in pieces (ending with an operand) and gives the whole
  // list's value as the token that stands for it, with how deep its stages went.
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
  // A character that ends the reading before `end_`: ")" for a parenthesis's contents, and
  // otherwise the text's final zero, which lies at or after `end_`.
  char16_t stop_;
};

void CheckOperatorSequence(const TokenList& list) {
  if (list.Empty()) Fail();
  if (IsBinaryOnly(list[0])) Fail();
  if (IsOperatorToken(list.Last())) Fail();
  for (int32_t i = 1; i < list.count; ++i) {
    if (IsBinaryOnly(list[i]) && IsOperatorToken(list[i - 1])) Fail();
  }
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
  if (first && IsBinaryOnly(piece[0])) Fail();
  bool plain = IsPlain(piece[0]);
  for (int32_t i = 1; i < piece.count; ++i) {
    if (IsBinaryOnly(piece[i]) && IsOperatorToken(piece[i - 1])) Fail();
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
  if (c >= 0x80) Fail();
  if (IsBlank(c)) {
    SkipBlanks();
    if (AtEnd()) return ReadEnd;
    c = text_[pos_];
  }

  int32_t sign = 1;
  if ((c == u'+' || c == u'-') && (list.Empty() || IsOperatorToken(list.Last()))) {
    do {
      if (c == u'-') sign = -sign;
      ++pos_;
      SkipBlanks();
      if (AtEnd()) Fail();
      c = text_[pos_];
      if (c == u'*' || c == u'/' || c == u'^' || c == u'!' || c == u'%') Fail();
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
    return ReadOk;
  } else if (c == u'!' || c == u'%' || c == u')') {
    Fail();
  } else {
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
  for (;;) {
    SkipBlanks();
    if (Peek() == u'!') {
      ++pos_;
      WrapToken(arena_, operand, IndexFactorial);
    } else if (Peek() == u'%') {
      ++pos_;
      WrapToken(arena_, operand, IndexPercent);
    } else {
      break;
    }
  }
}

void Reader::ReadNumber(TokenList& list, int32_t sign) {
  double magnitude;
  if (!ReadNumberLiteral(text_, pos_, end_, &arena_, magnitude)) Fail();
  list.Append(arena_, MakeNumber(magnitude, sign));
}

void Reader::ReadOperandInto(TokenList& list) {
  if (ReadToken(list) == ReadEnd) Fail();
  // Nothing read (an ignored character) leaves an operator or nothing at the end.
  if (list.Empty() || IsOperatorToken(list.Last())) Fail();
}

void Reader::ReadName(TokenList& list, int32_t sign) {
  size_t start = pos_;
  while (pos_ < end_ && IsNameChar(text_[pos_])) ++pos_;
  std::u16string_view name(text_ + start, pos_ - start);

  const NameMatch match = FindName(name);
  if (match.kind == NameMatch::kConstant) {
    list.Append(arena_, MakeNumber(kConstantTable[match.row].value, sign));
    return;
  }
  if (match.kind != NameMatch::kFunction) Fail();
  NestingGuard guard(nesting_);  // the argument may hold another call

  Token call = MakeCall(match.row, sign);
  TokenList chain;
  SkipBlanks();
  if (Peek() == u'^') ReadPowerChain(chain);
  if (Peek() == u'(') {
    // The usual "sin(x)": the function takes the bracket's contents as its list. Only a
    // postfix operator or a power after the bracket keeps the bracket as an operand.
    int32_t bracket_function;
    TokenList contents = ReadBracketContents(bracket_function);
    SkipBlanks();
    const char16_t next = Peek();
    if (next == u'!' || next == u'%' || next == u'^') {
      Token bracket = MakeCall(bracket_function, 1);
      bracket.items = contents;
      ReadPostfix(bracket);
      call.items.Append(arena_, bracket);
    } else {
      call.items = contents;
    }
  } else {
    ReadOperandInto(call.items);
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
  if (chain.Empty()) {
    list.Append(arena_, call);
    return;
  }
  WrapToken(arena_, call, IndexNothing);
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
    ++pos_;
    if (links >= kMaxNesting) Fail();
    list.Append(arena_, MakeOperator(TokPower));
    ReadOperandInto(list);
    SkipBlanks();
  }
}

void Reader::ReadBracket(TokenList& list, int32_t sign) {
  int32_t func_index;
  TokenList contents = ReadBracketContents(func_index);
  Token call = MakeCall(func_index, sign);
  call.items = contents;
  list.Append(arena_, call);
}

TokenList Reader::ReadBracketContents(int32_t& func_index) {
  const bool bars = text_[pos_] == u'|';
  ++pos_;
  const size_t start = pos_;
  // Bars close at the first "|" outside the parentheses within them, which is looked for
  // first. A parenthesis closes at the first ")" outside the parentheses within it: its
  // contents are read up to the ")" at which their reading stops, since every bracket and bars
  // pair inside reads its own characters up to its closing one (and bars that would reach past
  // that ")" fail at it, as they fail within the contents when it is looked for first).
  size_t end = end_;
  for (int depth = 0; bars; ++pos_) {
    pos_ = FindBracketChar(text_, pos_, end_);
    if (pos_ >= end_) Fail();  // never closed
    const char16_t c = text_[pos_];
    if (c == u'(') {
      ++depth;
    } else if (c == u')') {
      if (depth == 0) Fail();  // ")" directly inside bars
      --depth;
    } else if (depth == 0) {
      end = pos_;
      break;
    }
  }

  func_index = bars ? IndexAbs : IndexNothing;
  NestingGuard guard(nesting_);
  Reader reader(arena_, text_, start, end, nesting_, /*closes_at_parenthesis=*/!bars);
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
  if (!bars && closes_first && text_[start + room] == u')' && IsPlainLiteral(text_ + start, room)) {
    // The usual "sin(0.5)": a number literal alone, read as reading the contents would.
    size_t literal_end = start;
    double magnitude;
    if (!ReadNumberLiteral(text_, literal_end, end, &arena_, magnitude)) Fail();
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
  TermFolder folder(fold_nesting);
  const bool folded = reader.ReadFoldingPieces(items, folder, normalize_nesting, fold_nesting);
  // The reading ends at the closing character, or at the end of the text for a parenthesis
  // never closed.
  if (reader.pos_ >= end_) Fail();
  pos_ = reader.pos_ + 1;
  if (folded) {
    if (IsOperatorToken(items.Last())) Fail();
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
  FoldPiece(arena_, list, plain, fold.folder, fold.normalize_nesting, fold.fold_nesting);
  arena_.Rewind(fold.mark);
  list = fold.base;
  fold.folded = true;
}

void Reader::FoldPieceCarrying(TokenList& list, PieceFold& fold, Token carried) {
  Token folded_items;
  if (carried.kind == TokCall) folded_items = FoldListAhead(carried.items);
  FoldPieceAndRestart(list, fold);
  if (carried.kind == TokCall) carried.items = ListOf(folded_items);
  list.Append(arena_, carried);
}

Token Reader::FoldLastPiece(TokenList& piece, TermFolder& folder, Nesting& normalize_nesting,
                            Nesting& fold_nesting) {
  const bool plain = CheckOperatorSequencePiece(piece, false);
  FoldPiece(arena_, piece, plain, folder, normalize_nesting, fold_nesting);
  const double value = folder.Finish();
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
    Fail();  // its fold would nest deeper than the bound
  }
  fold.last_power = last;
}

Token Reader::FoldListAhead(TokenList& items) {
  Nesting normalize_nesting;
  Nesting fold_nesting;
  NormalizeTokens(arena_, items, normalize_nesting);
  const double value = FoldTokens(items.data, items.count, fold_nesting);
  return MakeFolded(value, normalize_nesting.peak, fold_nesting.peak);
}

}  // namespace

double ReadAndFoldExpression(Arena& arena, const char16_t* text, Nesting& nesting) {
  size_t length = 0;
  while (text[length] != u'\0') ++length;
  Reader reader(arena, text, 0, length, nesting);
  TokenList list;
  list.Reserve(arena, ListReserve(length));
  // The top-level list is folded in pieces as it is read: a long text needs no more room than
  // its largest piece.
  TermFolder folder(nesting);
  const bool folded = reader.ReadFoldingPieces(list, folder, nesting, nesting);
  if (list.Empty()) Fail();  // an empty expression
  if (IsOperatorToken(list.Last())) Fail();
  const bool plain = CheckOperatorSequencePiece(list, !folded);
  FoldPiece(arena, list, plain, folder, nesting, nesting);
  return folder.Finish();
}

}  // namespace vexal

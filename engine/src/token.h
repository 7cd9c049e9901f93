// Tokens: the first stage of an evaluation reads the text into a tree of token lists.
#ifndef VEXAL_ENGINE_TOKEN_H_
#define VEXAL_ENGINE_TOKEN_H_

#include <cstdint>

#include "arena.h"
#include "eval_error.h"

namespace vexal {

enum TokenKind : char16_t {
  TokNumber = u'n',
  TokCall = u'F',
  TokPlus = u'+',
  TokMinus = u'-',
  TokTimes = u'*',
  TokDivide = u'/',
  TokPower = u'^',
  // A whole list folded ahead of its place: the only token of a call's list, standing for the
  // long list that was read there. `value` is the list's folded value (before SumTerms).
  TokFolded = u'v',
};

struct Token;
using TokenList = ArenaList<Token>;

// The small fields share the first eight bytes, so that a token takes 32 bytes.
struct Token {
  char16_t kind;
  // TokFolded: how deep the folded list's normalisation and fold went, counting the list
  // itself as one level.
  uint8_t normalizeDepth;
  uint8_t foldDepth;
  int16_t sign;       // +1 or -1; operators carry +1
  int16_t funcIndex;  // TokCall: row of the function table
  double value;       // TokNumber: magnitude of the literal or constant
  TokenList items;    // TokCall: the list the function applies to
};

static_assert(kMaxNesting <= UINT8_MAX, "a folded list's depths are held in 8 bits");

inline bool IsOperatorToken(const Token& t) {
  return t.kind == TokPlus || t.kind == TokMinus || t.kind == TokTimes || t.kind == TokDivide ||
         t.kind == TokPower;
}

inline bool IsOperand(const Token& t) { return t.kind == TokNumber || t.kind == TokCall; }

inline Token MakeOperator(char16_t kind) { return Token{kind, 0, 0, 1, 0, 0.0, {}}; }

inline Token MakeNumber(double value, int32_t sign) {
  return Token{TokNumber, 0, 0, static_cast<int16_t>(sign), 0, value, {}};
}

// The factor -1 that the normaliser sets before a base of sign -1 that a "^" follows: -a^b is
// (-1)·a^b. Inside a power chain the factor and the base begin an exponent of their own, so
// that a^-b^c is a^-(b^c). A literal or constant is never negative, so a number whose own value
// is -1 is always this factor.
inline Token MakeSignFactor() { return MakeNumber(-1.0, 1); }
inline bool IsSignFactor(const Token& t) { return t.kind == TokNumber && t.value == -1.0; }

inline Token MakeFolded(double value, int normalize_depth, int fold_depth) {
  return Token{TokFolded,
               static_cast<uint8_t>(normalize_depth),
               static_cast<uint8_t>(fold_depth),
               1,
               0,
               value,
               {}};
}

inline Token MakeCall(int32_t func_index, int32_t sign) {
  return Token{TokCall, 0, 0, static_cast<int16_t>(sign), static_cast<int16_t>(func_index),
               0.0,     {}};
}

// A diagnosing reading records where every token stands (a row of its spans, 0 for none), in a
// field the token's kind leaves unused: a call's value (a whole number, exact in a double), and
// the capacity of any other token's empty list. Other readings leave it 0.
inline void SetSpan(Token& t, int32_t row) {
  if (t.kind == TokCall) {
    t.value = row;
  } else {
    t.items.capacity = row;
  }
}
inline int32_t SpanOf(const Token& t) {
  return t.kind == TokCall ? static_cast<int32_t>(t.value) : t.items.capacity;
}

// Whether the list of `call`, entered from a stage at `depth`, passes the nesting bound: at its
// own level, or deeper inside a list folded ahead that it holds, whose stage went `folded` deep
// (its normalizeDepth or foldDepth).
inline bool EntersTooDeep(const Token& call, int depth, uint8_t Token::*folded) {
  if (depth >= kMaxNesting) return true;
  const TokenList& items = call.items;
  return items.count == 1 && items[0].kind == TokFolded && depth + items[0].*folded > kMaxNesting;
}

// Fails as the list of `call` is entered beyond the nesting bound, at the opener that begins
// that list: the call's own (its bracket, bar, name or postfix operator), or, for a reciprocal,
// which has none, the one its divisor begins with (its bracket or call, or the "^" of its
// power). Readings that record no places fail with none.
[[noreturn]] [[gnu::noinline]] inline void FailTooDeepAtOpener(const Token& call) {
  EvalError error{VEXAL_ERROR_TOO_DEEP};
  if (SpanOf(call) != 0) {
    error.span = SpanOf(call);
    error.at_opener = true;
  } else if (call.items.count > 0 && call.items[0].kind == TokCall && SpanOf(call.items[0]) != 0) {
    error.span = SpanOf(call.items[0]);
    error.at_opener = true;
  } else if (call.items.count > 1 && call.items[1].kind == TokPower) {
    error.span = error.span_end = SpanOf(call.items[1]);
  }
  throw error;
}

// Replaces `token` by a call of function `func_index` whose only item is the old token.
inline void WrapToken(Arena& arena, Token& token, int32_t func_index) {
  Token wrapper = MakeCall(func_index, 1);
  wrapper.items.Append(arena, token);
  token = wrapper;
}

// Reads and checks a whole expression and folds it to its value (the sum of its terms, before
// the final rounding of SumTerms). Fails through RaiseEvalError.
// A diagnosing reading (`diagnosis` not null) reads with its options and tells where a failure
// stands.
class Diagnosis;
double ReadAndFoldExpression(Arena& arena, const char16_t* text, Nesting& nesting,
                             Diagnosis* diagnosis = nullptr);

// Rewrites subtraction, multiplication and division away (see normalizer.cpp).
void NormalizeTokens(Arena& arena, TokenList& list, Nesting& nesting);

}  // namespace vexal

#endif  // VEXAL_ENGINE_TOKEN_H_

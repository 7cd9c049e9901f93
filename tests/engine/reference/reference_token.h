// Tokens: the first stage of an evaluation reads the text into a tree of token lists.
#ifndef VEXAL_REFERENCE_TOKEN_H_
#define VEXAL_REFERENCE_TOKEN_H_

#include <cstdint>

#include "reference_arena.h"

namespace vexal::reference {

enum TokenKind : char16_t {
  TokNumber = u'n',
  TokCall = u'F',
  TokPlus = u'+',
  TokMinus = u'-',
  TokTimes = u'*',
  TokDivide = u'/',
  TokPower = u'^',
};

struct Token;
using TokenList = ArenaList<Token>;

struct Token {
  char16_t kind;
  int32_t sign;       // +1 or -1; operators carry +1
  double value;       // TokNumber: magnitude of the literal or constant
  int32_t funcIndex;  // TokCall: row of the function table
  TokenList items;    // TokCall: the list the function applies to
};

inline bool IsOperatorToken(const Token& t) {
  return t.kind == TokPlus || t.kind == TokMinus || t.kind == TokTimes || t.kind == TokDivide ||
         t.kind == TokPower;
}

inline bool IsOperand(const Token& t) { return t.kind == TokNumber || t.kind == TokCall; }

inline Token MakeOperator(char16_t kind) { return Token{kind, 1, 0.0, 0, {}}; }

inline Token MakeNumber(double value, int32_t sign) { return Token{TokNumber, sign, value, 0, {}}; }

inline Token MakeCall(int32_t func_index, int32_t sign) {
  return Token{TokCall, sign, 0.0, func_index, {}};
}

// Replaces `token` by a call of function `func_index` whose only item is the old token.
inline void WrapToken(Arena& arena, Token& token, int32_t func_index) {
  Token wrapper = MakeCall(func_index, 1);
  wrapper.items.Append(arena, token);
  token = wrapper;
}

// Reads and checks a whole expression; the result is normalised. Fails through
// RaiseEvalError.
TokenList TokenizeExpression(Arena& arena, const char16_t* text, int& nesting);

// Rewrites subtraction, multiplication and division away (see normalizer.cpp).
void NormalizeTokens(Arena& arena, TokenList& list, int& nesting);

}  // namespace vexal::reference

#endif  // VEXAL_REFERENCE_TOKEN_H_

// Rewrites a token list so that only operands, "+" between terms, "^" between a base and its
// exponent, and calls remain: subtraction becomes a sign, multiplication juxtaposition, and
// division a reciprocal call.
#include <cstring>

#include "builtin_tables.h"
#include "eval_error.h"
#include "token.h"

namespace vexal {

void NormalizeTokens(Arena& arena, TokenList& list, Nesting& nesting) {
  NestingGuard guard(nesting);
  // A lone number, as in "sin(2)", is already in normal form; so is a list folded ahead,
  // whose normalisation went as deep as it records.
  if (list.count == 1) {
    if (list[0].kind == TokNumber) return;
    if (list[0].kind == TokFolded) {
      ReachNesting(nesting, nesting.depth - 1 + list[0].normalizeDepth);
      return;
    }
  }
  // The list is rewritten in place: only the factor that a "^" may gain makes it longer, and
  // that fits in place where a token before it has been removed. Where none has, the rest is
  // written to an array of its own, with room for one factor more per token.
  const int32_t count = list.count;
  Token* const in = list.data;
  Token* out = in;
  int32_t capacity = list.capacity;
  int32_t written = 0;
  bool negate_next = false;
  for (int32_t i = 0; i < count; ++i) {
    Token& token = in[i];
    if (negate_next) {
      token.sign = -token.sign;
      negate_next = false;
    }
    switch (token.kind) {
      case TokMinus:
        out[written++] = MakeOperator(TokPlus);
        negate_next = true;
        break;
      case TokPower:
        if (written > 0 && out[written - 1].sign == -1) {
          if (out == in && written == i) {
            capacity = written + 2 * (count - i);
            Token* const own = arena.AllocateArray<Token>(static_cast<size_t>(capacity));
            std::memcpy(static_cast<void*>(own), out, sizeof(Token) * written);
            out = own;
          }
          // -a^b is (-1)·a^b: the sign leaves the base as a factor of its own. After a "^" the
          // factor and the base begin the exponent, whose chain goes on after the base.
          Token base = out[written - 1];
          base.sign = 1;
          out[written - 1] = MakeSignFactor();
          out[written++] = base;
        }
        out[written++] = token;
        break;
      case TokTimes:
        break;
      case TokDivide: {
        if (i + 1 >= count) break;  // cannot happen in a checked list
        Token reciprocal = in[++i];
        WrapToken(arena, reciprocal, IndexReverse);
        // A power of the divisor is taken before the reciprocal.
        while (i + 2 < count && in[i + 1].kind == TokPower) {
          reciprocal.items.Append(arena, in[i + 1]);
          reciprocal.items.Append(arena, in[i + 2]);
          i += 2;
        }
        if (EntersTooDeep(reciprocal, nesting.depth, &Token::normalizeDepth)) [[unlikely]]
          FailTooDeepAtOpener(reciprocal);
        NormalizeTokens(arena, reciprocal.items, nesting);
        out[written++] = reciprocal;
        break;
      }
      case TokCall:
        if (EntersTooDeep(token, nesting.depth, &Token::normalizeDepth)) [[unlikely]]
          FailTooDeepAtOpener(token);
        NormalizeTokens(arena, token.items, nesting);
        [[fallthrough]];
      default:
        if (out + written != &token) out[written] = token;
        ++written;
        break;
    }
  }
  list.data = out;
  list.count = written;
  list.capacity = capacity;
}

}  // namespace vexal

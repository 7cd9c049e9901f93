// Rewrites a token list so that only operands, "+" between terms, "^" between a base and its
// exponent, and calls remain: subtraction becomes a sign, multiplication juxtaposition, and
// division a reciprocal call.
#include "builtin_tables.h"
#include "eval_error.h"
#include "token.h"

namespace vexal {

void NormalizeTokens(Arena& arena, TokenList& list, int& nesting) {
  NestingGuard guard(nesting);
  // Every "^" may gain one inserted factor; nothing else makes the list longer. Without "^"
  // the rewritten list never outgrows the part already read, so it is written in place.
  int32_t powers = 0;
  for (int32_t i = 0; i < list.count; ++i) powers += list[i].kind == TokPower;
  TokenList out;
  if (powers == 0) {
    out.data = list.data;
    out.capacity = list.capacity;
  } else {
    out.Reserve(arena, list.count + powers);
  }
  bool negate_next = false;
  for (int32_t i = 0; i < list.count; ++i) {
    Token token = list[i];
    if (negate_next) {
      token.sign = -token.sign;
      negate_next = false;
    }
    switch (token.kind) {
      case TokMinus:
        out.Append(arena, MakeOperator(TokPlus));
        negate_next = true;
        break;
      case TokPower:
        if (!out.Empty() && out.Last().sign == -1) {
          // -a^b is (-1)·a^b: the sign leaves the base as a factor of its own.
          Token base = out.Last();
          base.sign = 1;
          out.Last() = MakeNumber(-1.0, 1);
          out.Append(arena, base);
        }
        out.Append(arena, token);
        break;
      case TokTimes:
        break;
      case TokDivide: {
        if (i + 1 >= list.count) break;  // cannot happen in a checked list
        Token reciprocal = list[++i];
        WrapToken(arena, reciprocal, IndexReverse);
        // A power of the divisor is taken before the reciprocal.
        while (i + 2 < list.count && list[i + 1].kind == TokPower) {
          reciprocal.items.Append(arena, list[i + 1]);
          reciprocal.items.Append(arena, list[i + 2]);
          i += 2;
        }
        NormalizeTokens(arena, reciprocal.items, nesting);
        out.Append(arena, reciprocal);
        break;
      }
      case TokCall:
        NormalizeTokens(arena, token.items, nesting);
        out.Append(arena, token);
        break;
      default:
        out.Append(arena, token);
        break;
    }
  }
  list = out;
}

}  // namespace vexal

// Rewrites a token list so that only operands, "+" between terms, "^" between a base and its
// exponent, and calls remain: subtraction becomes a sign, multiplication juxtaposition, and
// division a reciprocal call.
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
  // Every "^" may gain one inserted factor; nothing else makes the list longer. Without "^"
  // the rewritten list never outgrows the part already read, so it is written in place.
  const int32_t count = list.count;
  int32_t powers = 0;
  for (int32_t i = 0; i < count; ++i) powers += list[i].kind == TokPower;
  Token* const in = list.data;
  Token* const out = powers == 0 ? in : arena.AllocateArray<Token>(count + powers);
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
        // Only in a list of its own (`out` != `in`).
        if (written > 0 && out[written - 1].sign == -1) {
          // -a^b is (-1)·a^b: the sign leaves the base as a factor of its own.
          Token base = out[written - 1];
          base.sign = 1;
          out[written - 1] = MakeNumber(-1.0, 1);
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
        NormalizeTokens(arena, reciprocal.items, nesting);
        out[written++] = reciprocal;
        break;
      }
      case TokCall:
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
  if (out != in) list.capacity = count + powers;
}

}  // namespace vexal

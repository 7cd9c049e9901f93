#include "eval_error.h"
#include "term.h"

namespace vexal {

TermList BuildTerms(Arena& arena, const Token* tokens, int32_t count, int& nesting) {
  NestingGuard guard(nesting);
  if (count == 1 && tokens[0].kind == TokNumber) {
    // A lone number, as in "sin(2)": one term of one constant factor.
    TermList terms;
    terms.Reserve(arena, 1);
    Term& term = terms.data[terms.count++];
    term = Term{TermKind, {}};
    term.factors.Reserve(arena, 1);
    Factor& factor = term.factors.data[term.factors.count++];
    factor.kind = FacConstant;
    factor.exponentTerms = TermList();
    factor.value = tokens[0].sign * tokens[0].value;
    return terms;
  }
  // Size the term list and each factor list once: terms are separated by "+".
  int32_t term_count = 1;
  for (int32_t k = 0; k < count; ++k) term_count += tokens[k].kind == TokPlus;
  TermList terms;
  terms.Reserve(arena, term_count);
  bool new_term = true;
  int32_t i = 0;
  while (i < count) {
    const Token& token = tokens[i];
    if (token.kind == TokPlus) {
      new_term = true;
      ++i;
      continue;
    }
    if (!IsOperand(token)) {
      ++i;
      continue;
    }
    if (new_term) {
      terms.Append(arena, Term{TermKind, {}});
      int32_t operands = 0;
      for (int32_t k = i; k < count && tokens[k].kind != TokPlus; ++k) {
        operands += IsOperand(tokens[k]);
      }
      terms.Last().factors.Reserve(arena, operands);
      new_term = false;
    }
    // The factor is filled in place; its list was sized above, so it never moves.
    FactorList& factors = terms.Last().factors;
    Factor& factor = factors.data[factors.count++];
    factor.exponentTerms = TermList();
    if (token.kind == TokNumber) {
      factor.kind = FacConstant;
      factor.value = token.sign * token.value;
    } else {
      factor.kind = FacCall;
      factor.funcIndex = token.funcIndex;
      factor.sign = token.sign;
      factor.argTerms = BuildTerms(arena, token.items.data, token.items.count, nesting);
    }
    ++i;
    if (i + 1 < count && tokens[i].kind == TokPower) {
      // The power chain: the operand after "^" and every "^"-operand pair that follows.
      int32_t chain_start = i + 1;
      int32_t chain_end = chain_start + 1;
      while (chain_end + 1 < count && tokens[chain_end].kind == TokPower) chain_end += 2;
      factor.exponentTerms =
          BuildTerms(arena, tokens + chain_start, chain_end - chain_start, nesting);
      i = chain_end;
    }
  }
  return terms;
}

}  // namespace vexal

#include "eval_error.h"
#include "reference_term.h"

namespace vexal::reference {

namespace {

// Starts a term whose factor list is sized for `operands` factors.
inline FactorList& AppendTerm(Arena& arena, TermList& terms, int32_t operands) {
  terms.Append(arena, Term{TermKind, {}});
  FactorList& factors = terms.Last().factors;
  factors.Reserve(arena, operands);
  return factors;
}

// A new factor, without power, filled in place: its list was sized beforehand, so it never
// moves.
inline Factor& AppendFactor(FactorList& factors) {
  Factor& factor = factors.data[factors.count++];
  factor.exponentTerms = TermList();
  return factor;
}

void SetConstant(Factor& factor, const Token& number) {
  factor.kind = FacConstant;
  factor.value = number.sign * number.value;
}

}  // namespace

TermList BuildTerms(Arena& arena, const Token* tokens, int32_t count, int& nesting) {
  NestingGuard guard(nesting);
  if (count == 1 && tokens[0].kind == TokNumber) {
    // A lone number, as in "sin(2)": one term of one constant factor, with no counting.
    TermList terms;
    terms.Reserve(arena, 1);
    SetConstant(AppendFactor(AppendTerm(arena, terms, 1)), tokens[0]);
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
      int32_t operands = 0;
      for (int32_t k = i; k < count && tokens[k].kind != TokPlus; ++k) {
        operands += IsOperand(tokens[k]);
      }
      AppendTerm(arena, terms, operands);
      new_term = false;
    }
    Factor& factor = AppendFactor(terms.Last().factors);
    if (token.kind == TokNumber) {
      SetConstant(factor, token);
    } else {
      factor.kind = FacCall;
      factor.funcIndex = token.funcIndex;
      factor.sign = token.sign;
      factor.argTerms = BuildTerms(arena, token.items.data, token.items.count, nesting);
    }
    ++i;
    if (i + 1 < count && tokens[i].kind == TokPower) {
      // The power chain: the operand after "^" and every "^"-operand pair that follows. An
      // operand of sign -1 that a "^" follows has been given the factor -1 before it (a number
      // whose own value is -1: literals and constants are never negative), and the two begin
      // an exponent of their own: a^-b^c is a^((-1)·b^c).
      int32_t chain_start = i + 1;
      int32_t chain_end = i;
      while (chain_end + 1 < count && tokens[chain_end].kind == TokPower) {
        const Token& next = tokens[chain_end + 1];
        chain_end += next.kind == TokNumber && next.value == -1.0 ? 3 : 2;
      }
      factor.exponentTerms =
          BuildTerms(arena, tokens + chain_start, chain_end - chain_start, nesting);
      i = chain_end;
    }
  }
  return terms;
}

}  // namespace vexal::reference

#include "term_folder.h"

#include "builtin_tables.h"
#include "eval_error.h"
#include "fold_arithmetic.h"
#include "fp_environment.h"
#include "rounding.h"

namespace vexal {

namespace {

// Gives a failure of the fold the place of the tokens from `first` to `last`, unless a failure
// inside them has given it its own place already.
void PlaceFailure(EvalError& error, const Token& first, const Token& last) {
  if (error.span == 0 && error.position < 0) {
    error.span = SpanOf(first);
    error.span_end = SpanOf(last);
  }
}

// The rows where a factor's token begins and ends: its own, or, for a reciprocal, which has
// none, its divisor's (0 for none, as for the factor -1 of a sign).
int32_t FirstRow(const Token& t) {
  if (SpanOf(t) != 0 || t.kind != TokCall || t.items.count == 0) return SpanOf(t);
  return FirstRow(t.items[0]);
}
int32_t LastRow(const Token& t) {
  if (SpanOf(t) != 0 || t.kind != TokCall || t.items.count == 0) return SpanOf(t);
  return LastRow(t.items.Last());
}

// A power chain from its first "^" at `chain` has more links than the nesting bound leaves room
// for at `depth`: fails at the first "^" beyond the bound.
[[noreturn]] [[gnu::noinline]] void FailChainTooDeep(const Token* chain, int depth) {
  const Token* power = chain;
  for (int links = 1; depth + links <= kMaxNesting; ++links) {
    power += IsSignFactor(power[1]) ? 3 : 2;
  }
  throw EvalError{VEXAL_ERROR_TOO_DEEP, -1, 0, SpanOf(*power), SpanOf(*power)};
}

// A call's function applied to its folded argument, with the call's sign.
double ApplyFunction(const Token& call, Nesting& nesting, bool diagnosing) {
  if (EntersTooDeep(call, nesting.depth, &Token::foldDepth)) [[unlikely]]
    FailTooDeepAtOpener(call);
  double x = SumTerms(FoldTokens(call.items.data, call.items.count, nesting, diagnosing));
  double result;
  try {
    result = kFunctionTable[call.funcIndex].routine(x);
  } catch (EvalError& error) {
    // A call by name, a bracket and a postfix operator have their own place; a reciprocal
    // stands where its divisor does.
    if (SpanOf(call) != 0 || call.items.count == 0) {
      PlaceFailure(error, call, call);
    } else {
      PlaceFailure(error, call.items[0], call.items.Last());
    }
    throw;
  }
  return call.sign < 0 ? -result : result;
}

}  // namespace

template <bool kDiagnosing>
[[gnu::always_inline]] inline void TermFolder::CloseTerm() {
  if (fold_.factors == 0) return;
  if constexpr (kDiagnosing) {
    CloseTermDiagnosing();
  } else {
    fold_.CloseTerm();
  }
}

void TermFolder::AddFactorDiagnosing(double value, int32_t first, int32_t last, bool computed) {
  // Raised since the last look: by the factor's own call or power.
  if (computed && FpEnvironment::X87ErrorRaised())
    throw EvalError{VEXAL_ERROR_OVERFLOW, -1, 0, first, last};
  if (fold_.factors == 0 || term_first_ == 0) term_first_ = first;
  if (last != 0) term_last_ = last;
  fold_.AddFactor(value);
  // By the product of the term's factors so far with this one.
  if (fold_.factors > 1 && FpEnvironment::X87ErrorRaised()) {
    throw EvalError{VEXAL_ERROR_OVERFLOW, -1, 0, term_first_, term_last_};
  }
}

void TermFolder::CloseTermDiagnosing() {
  if (fold_.terms == 0) list_first_ = term_first_;
  fold_.CloseTerm();
  // By the sum of the terms so far with this one.
  if (fold_.terms > 1 && FpEnvironment::X87ErrorRaised()) {
    throw EvalError{VEXAL_ERROR_OVERFLOW, -1, 0, list_first_ != 0 ? list_first_ : term_first_,
                    term_last_};
  }
}

template <bool kDiagnosing>
[[gnu::always_inline]] inline void TermFolder::StartFactor() {
  if (new_term_) {
    CloseTerm<kDiagnosing>();
    new_term_ = false;
  }
}

void TermFolder::Add(const Token* tokens, int32_t count) {
  if (diagnosing_) [[unlikely]] {
    AddTokens<true>(tokens, count);
  } else {
    AddTokens<false>(tokens, count);
  }
}

void TermFolder::AddPlain(const Token* tokens, int32_t count) {
  if (diagnosing_) [[unlikely]] {
    AddPlainTokens<true>(tokens, count);
  } else {
    AddPlainTokens<false>(tokens, count);
  }
}

template <bool kDiagnosing>
void TermFolder::AddTokens(const Token* tokens, int32_t count) {
  int32_t i = 0;
  while (i < count) {
    const Token& token = tokens[i];
    if (token.kind == TokPlus) {
      new_term_ = true;
      ++i;
      continue;
    }
    if (token.kind == TokFolded) {
      // The only token of a list folded ahead: its value, at the depth its fold went.
      ReachNesting(nesting_, nesting_.depth - 1 + token.foldDepth);
      CloseTerm<kDiagnosing>();
      AddFactor<kDiagnosing>(token.value, 0, 0, false);
      ++i;
      continue;
    }
    if (!IsOperand(token)) {
      ++i;
      continue;
    }
    StartFactor<kDiagnosing>();
    double value = token.kind == TokNumber ? token.sign * token.value
                                           : ApplyFunction(token, nesting_, kDiagnosing);
    int32_t last = i;  // the factor's last token
    bool computed = token.kind != TokNumber;
    ++i;
    if (i + 1 < count && tokens[i].kind == TokPower) {
      // The power chain: the operand after "^" and every "^"-operand pair that follows. A base
      // of sign -1 has the factor -1 before it, which begins its exponent with it: the chain
      // goes on after the base.
      const int32_t chain_start = i + 1;
      int32_t chain_end = i;
      int32_t links = 0;
      while (chain_end + 1 < count && tokens[chain_end].kind == TokPower) {
        chain_end += IsSignFactor(tokens[chain_end + 1]) ? 3 : 2;
        ++links;
      }
      // Each operand of the chain is folded one level deeper than the one before it: a chain
      // too long for the bound fails at once rather than after a walk down it per level.
      if (nesting_.depth + links > kMaxNesting) FailChainTooDeep(tokens + i, nesting_.depth);
      const double exponent =
          FoldTokens(tokens + chain_start, chain_end - chain_start, nesting_, kDiagnosing);
      try {
        value = Power(value, exponent);
      } catch (EvalError& error) {
        PlaceFailure(error, token, tokens[chain_end - 1]);  // the base, "^" and the chain
        throw;
      }
      i = chain_end;
      last = chain_end - 1;
      computed = true;
    }
    if constexpr (kDiagnosing) {
      AddFactorDiagnosing(value, FirstRow(token), LastRow(tokens[last]), computed);
    } else {
      fold_.AddFactor(value);
    }
  }
}

template <bool kDiagnosing>
void TermFolder::AddPlainTokens(const Token* tokens, int32_t count) {
  // Normalised, "-" is "+" with the next number's sign negated, and "*" is left out.
  bool negate = false;
  for (int32_t i = 0; i < count; ++i) {
    const Token& token = tokens[i];
    switch (token.kind) {
      case TokMinus:
        negate = true;
        [[fallthrough]];
      case TokPlus:
        new_term_ = true;
        break;
      case TokNumber: {
        StartFactor<kDiagnosing>();
        const int32_t sign = negate ? -token.sign : token.sign;
        negate = false;
        AddFactor<kDiagnosing>(sign * token.value, SpanOf(token), SpanOf(token), false);
        break;
      }
      default:  // "*"
        break;
    }
  }
}

double TermFolder::Finish() {
  if (diagnosing_) [[unlikely]] {
    CloseTerm<true>();
  } else {
    CloseTerm<false>();
  }
  if (fold_.terms == 0)
    RaiseEvalError(VEXAL_ERROR_EMPTY);  // every list that reaches the fold has an operand
  return fold_.sum;
}

double FoldTokens(const Token* tokens, int32_t count, Nesting& nesting, bool diagnosing) {
  if (count == 1 && tokens[0].kind == TokNumber) {
    // A lone number, as in "sin(2)": its signed value, one level deep.
    ReachNesting(nesting, nesting.depth + 1);
    return tokens[0].sign * tokens[0].value;
  }
  NestingGuard guard(nesting);
  TermFolder folder(nesting, diagnosing);
  folder.Add(tokens, count);
  return folder.Finish();
}

}  // namespace vexal

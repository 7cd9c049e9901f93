// Evaluation cost of calculator expressions: Vexal's one call per expression against muparser's
// one-shot path (the parser object reused: set the expression, evaluate).
//
// Two sets of typical expressions (short ones, and longer everyday ones of 30 to 80 characters)
// run expression by expression, Vexal and muparser interleaved, and as whole sets. Long texts
// (a sum of 200,001 ones, a product chain, a 1 MB mixed expression, the first and last inside
// one bracket for the general reader, 1 MB of short power chains with a "-" inside at a
// function's name and in a divisor, and power chains of 100,000 characters that fail at the
// nesting bound) report the time per character and the peak heap memory of one call per
// character. At the end a summary gives each ratio (muparser's CPU time over
// Vexal's), and the long texts' time per character against that of the typical sets.
//
// VexalEvalExW runs beside VexalEvalW in the same run: each typical set through both (flags 0,
// with a diagnostic to fill in, and strict), and a set of failing texts through both, where
// VexalEvalExW takes its diagnosing reading. The summary gives the ratios.
//
// Besides time, each Vexal benchmark reports the heap allocations made per call (counted by
// a replacement of the global allocation functions of this program, which the library's own
// allocations also go through) and the net growth of live allocations over the run.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <muParser.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "vexal.h"

namespace {

std::atomic<long long> g_allocations{0};
std::atomic<long long> g_live{0};
std::atomic<long long> g_live_bytes{0};
std::atomic<long long> g_peak_bytes{0};

constexpr double kErrorValue = 9.176871e+123;

struct Expression {
  std::string vexal;     // as a user types it for Vexal
  std::string muparser;  // the same expression in muparser's syntax
};

struct ExpressionSet {
  const char* name;
  std::vector<Expression> expressions;
};

const std::vector<ExpressionSet>& Sets() {
  static const std::vector<ExpressionSet> sets = {
      {"typical",
       {
           {"1+2*3", "1+2*3"},
           {"2*pi*6.5", "2*_pi*6.5"},
           {"sin(30deg)", "sin(30*_pi/180)"},
           {"sqrt(3^2+4^2)", "sqrt(3^2+4^2)"},
           {"(1.5+2.25)*(3-0.5)/4", "(1.5+2.25)*(3-0.5)/4"},
           {"exp(-0.5)*cos(2)+log(10)", "exp(-0.5)*cos(2)+ln(10)"},
           {"9.80665*12.5^2/2", "9.80665*12.5^2/2"},
           {"log10(101325)-2", "log10(101325)-2"},
           {"atan(1)*4", "atan(1)*4"},
           {"273.15+25", "273.15+25"},
       }},
      // Everyday expressions with values such as a user keeps (muparser gets the same
      // constants and postfix operators defined, and "abs" for the bars).
      {"everyday",
       {
           {"1234.5678*(1+0.0425/12)^(12*30)-987.65", "1234.5678*(1+0.0425/12)^(12*30)-987.65"},
           {"sqrt(12.75^2+8.4^2)*sin(37.5deg)+|-3.25|",
            "sqrt(12.75^2+8.4^2)*sin(37.5*deg)+abs(-3.25)"},
           {"5!/(2!*3!)+10%*250.75-log10(2048)", "5!/(2!*3!)+10%*250.75-log10(2048)"},
           {"exp(-0.0325*4.75)*cos(2pi*0.125)+tanh(1.5)*2.5^2",
            "exp(-0.0325*4.75)*cos(2*_pi*0.125)+tanh(1.5)*2.5^2"},
           {"0.5*g*3.75^2+sqrt(2*g*12.4)-|1.5-4.25|", "0.5*g*3.75^2+sqrt(2*g*12.4)-abs(1.5-4.25)"},
           {"log(P0/98765.4)*8.314*(T0+25)/0.0289644", "ln(P0/98765.4)*8.314*(T0+25)/0.0289644"},
           {"(3.25e3+1.75e2)*1.08^7/(1+15%)-atan(0.75)*180/pi",
            "(3.25e3+1.75e2)*1.08^7/(1+15%)-atan(0.75)*180/_pi"},
           {"abs(sin(1.2345)-cos(2.3456))*sqrt(12!)/1e3",
            "abs(sin(1.2345)-cos(2.3456))*sqrt(12!)/1e3"},
           {"2.5^3-4.75^2+int(17.8)*0.35+asin(0.5)/acos(0.25)",
            "2.5^3-4.75^2+int(17.8)*0.35+asin(0.5)/acos(0.25)"},
           {"|-12.5|*(1.5+2.25)^2/sqrt(|3.75-9.5|)+7!%",
            "abs(-12.5)*(1.5+2.25)^2/sqrt(abs(3.75-9.5))+(7!)%"},
       }},
  };
  return sets;
}

double Factorial(double x) {
  double r = 1;
  for (double k = 2; k <= x; ++k) r *= k;
  return r;
}
double Percent(double x) { return x * 0.01; }
double Truncate(double x) { return std::trunc(x); }

// muparser with the names and operators the everyday set uses.
void SetUpMuparser(mu::Parser& parser) {
  parser.DefineConst("deg", 0.0174532925199433);
  parser.DefineConst("g", 9.80665);
  parser.DefineConst("T0", 273.15);
  parser.DefineConst("P0", 101325);
  parser.DefinePostfixOprt("!", Factorial);
  parser.DefinePostfixOprt("%", Percent);
  parser.DefineFun("int", Truncate);
}

std::u16string Widen(const std::string& text) {
  std::u16string wide;
  for (char c : text) wide.push_back(static_cast<char16_t>(c));
  return wide;
}

double EvalVexal(const std::u16string& text) {
  return VexalEvalW(reinterpret_cast<const VexalWideChar*>(text.c_str()), kErrorValue);
}

double EvalVexalEx(const std::u16string& text, unsigned flags) {
  VexalDiagnostic diagnostic;
  const double value = VexalEvalExW(reinterpret_cast<const VexalWideChar*>(text.c_str()),
                                    kErrorValue, flags, &diagnostic);
  benchmark::DoNotOptimize(diagnostic);
  return value;
}

// Texts that fail, one of each kind of failure and place, as a user mistypes them.
const std::vector<std::string>& FailingTexts() {
  static const std::vector<std::string> texts = {
      "1/0",    "sqrt(-1)", "(1+2",          "2+",          "sin()",
      "1.2.3",  "2r+1",     "10^400",        "log(0)*2",    "|2-3",
      "(1+2))", "171!",     "2*(3+4)/(5-5)", "asin(1.5)+1", "12.5*sin(30deg",
  };
  return texts;
}

// Both libraries must agree on every expression, or the comparison means nothing.
void CheckAgreement() {
  for (const ExpressionSet& set : Sets()) {
    for (const Expression& e : set.expressions) {
      mu::Parser parser;
      SetUpMuparser(parser);
      double theirs = 0;
      try {
        parser.SetExpr(e.muparser);
        theirs = parser.Eval();
      } catch (mu::Parser::exception_type& error) {
        std::fprintf(stderr, "muparser rejects %s: %s\n", e.muparser.c_str(),
                     error.GetMsg().c_str());
        std::exit(1);
      }
      double ours = EvalVexal(Widen(e.vexal));
      if (!(std::fabs(ours - theirs) <= 1e-9 * std::fabs(theirs))) {
        std::fprintf(stderr, "results differ for %s: %.17g against %.17g\n", e.vexal.c_str(), ours,
                     theirs);
        std::exit(1);
      }
    }
  }
}

void BM_Vexal(benchmark::State& state, const Expression* e) {
  std::u16string text = Widen(e->vexal);
  // Warm up, then measure allocations over the timed loop.
  benchmark::DoNotOptimize(EvalVexal(text));
  long long allocations_before = g_allocations.load();
  long long live_before = g_live.load();
  for (auto _ : state) {
    benchmark::DoNotOptimize(EvalVexal(text));
  }
  // Both figures are read before the counters are stored: storing one allocates.
  const long long allocations = g_allocations.load() - allocations_before;
  const long long live_growth = g_live.load() - live_before;
  state.counters["allocs_per_call"] =
      benchmark::Counter(static_cast<double>(allocations) / state.iterations());
  state.counters["live_growth"] = static_cast<double>(live_growth);
  state.SetLabel(e->vexal);
}

void BM_Muparser(benchmark::State& state, const Expression* e) {
  mu::Parser parser;
  SetUpMuparser(parser);
  for (auto _ : state) {
    parser.SetExpr(e->muparser);
    benchmark::DoNotOptimize(parser.Eval());
  }
  state.SetLabel(e->muparser);
}

// A whole set, one expression after another, for a single ratio per set.
void BM_VexalSet(benchmark::State& state, const ExpressionSet* set) {
  std::vector<std::u16string> texts;
  int64_t characters = 0;
  for (const Expression& e : set->expressions) {
    texts.push_back(Widen(e.vexal));
    characters += static_cast<int64_t>(e.vexal.size());
  }
  for (auto _ : state) {
    for (const auto& t : texts) benchmark::DoNotOptimize(EvalVexal(t));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(texts.size()));
  state.counters["characters"] = static_cast<double>(characters);
}

// A whole set through VexalEvalExW with `flags`, a diagnostic filled in each time.
void BM_VexalExSet(benchmark::State& state, const ExpressionSet* set, unsigned flags) {
  std::vector<std::u16string> texts;
  for (const Expression& e : set->expressions) texts.push_back(Widen(e.vexal));
  for (auto _ : state) {
    for (const auto& t : texts) benchmark::DoNotOptimize(EvalVexalEx(t, flags));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(texts.size()));
}

// The failing texts through VexalEvalW (`extended` false) or VexalEvalExW with a diagnostic.
void BM_VexalFailing(benchmark::State& state, bool extended) {
  std::vector<std::u16string> texts;
  for (const std::string& t : FailingTexts()) texts.push_back(Widen(t));
  for (auto _ : state) {
    for (const auto& t : texts) {
      benchmark::DoNotOptimize(extended ? EvalVexalEx(t, 0) : EvalVexal(t));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(texts.size()));
}

void BM_MuparserSet(benchmark::State& state, const ExpressionSet* set) {
  mu::Parser parser;
  SetUpMuparser(parser);
  for (auto _ : state) {
    for (const Expression& e : set->expressions) {
      parser.SetExpr(e.muparser);
      benchmark::DoNotOptimize(parser.Eval());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(set->expressions.size()));
}

struct LongText {
  const char* name;
  std::u16string text;
  bool fails = false;  // the evaluation is to fail (its cost until it fails is measured)
};

// "1+1+...+1" with 200,001 ones.
std::u16string SumOfOnes() {
  std::u16string text = u"1";
  for (int i = 0; i < 200000; ++i) text += u"+1";
  return text;
}

// "1*1.0000001*1.0000001..." with 100,000 factors after the first.
std::u16string ProductChain() {
  std::u16string text = u"1";
  for (int i = 0; i < 100000; ++i) text += u"*1.0000001";
  return text;
}

// About 1 MB of functions, brackets, bars, powers and postfix operators.
std::u16string MixedMegabyte() {
  const std::u16string chunk =
      u"sin(0.5)*2.25^2+|3-7.5|/4-sqrt(16)*(1.5+2)^2+exp(0.1)*1.01-cos(2pi)/(1+log(3))+5!%-";
  std::u16string text;
  while (text.size() < 1000000) text += chunk;
  return text + u"1";
}

// About 1 MB of short power chains with a "-" inside, at a function's name and in a divisor
// (general reader, for the chain at the name).
std::u16string SignedPowerChains() {
  const std::u16string chunk = u"sin^-1.0000001^1.0000001 2+1/2^-1.0000001^1.0000001-";
  std::u16string text;
  while (text.size() < 1000000) text += chunk;
  return text + u"1";
}

// A power chain of about 100,000 characters, "-" before each operand, alone, at a function's
// name and in a divisor: far beyond the nesting bound, it fails once it passes the bound.
std::u16string LongSignedChain(const std::u16string& before, const std::u16string& after) {
  std::u16string text = before;
  while (text.size() < 100000) text += u"^-2";
  return text + after;
}

// The same texts inside one bracket, with a "," (a character the direct pass leaves to the
// general reader, which skips it): the whole list is the contents of a single bracket.
std::u16string InOneBracket(const std::u16string& text) { return u"(" + text + u",)"; }

const std::vector<LongText>& LongTexts() {
  static const std::vector<LongText> texts = {
      {"sum_of_200001_ones", SumOfOnes()},
      {"product_chain", ProductChain()},
      {"mixed_1MB", MixedMegabyte()},
      {"bracketed_sum_general", InOneBracket(SumOfOnes())},
      {"bracketed_mixed_1MB_general", InOneBracket(MixedMegabyte())},
      {"signed_power_chains_1MB_general", SignedPowerChains()},
      {"chain_100k_fails", LongSignedChain(u"2", u""), true},
      {"name_chain_100k_fails", LongSignedChain(u"sin", u" 3"), true},
      {"divisor_chain_100k_fails", LongSignedChain(u"1/2", u""), true},
      // A run of postfix operators fails at the nesting bound as it is read.
      {"postfix_run_8M_fails", u"1" + std::u16string(8000000, u'%'), true},
      {"postfix_run_8M_general_fails", u"1," + std::u16string(8000000, u'!'), true},
  };
  return texts;
}

void BM_VexalLong(benchmark::State& state, const LongText* long_text) {
  const std::u16string& text = long_text->text;
  // The peak of live heap bytes during one call, beyond what was live before it.
  const long long live_before = g_live_bytes.load();
  g_peak_bytes = live_before;
  const double result = EvalVexal(text);
  const long long peak = g_peak_bytes.load() - live_before;
  if ((result == kErrorValue) != long_text->fails) {
    state.SkipWithError(long_text->fails ? "the long text did not fail" : "the long text failed");
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(EvalVexal(text));
  }
  const double characters = static_cast<double>(text.size());
  state.counters["characters"] = characters;
  state.counters["peak_heap_bytes_per_char"] = static_cast<double>(peak) / characters;
  state.SetLabel(long_text->name);
}

// Collects every run for the summary printed after the usual table.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& reports) override {
    for (const Run& run : reports) {
      if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
        runs_[run.benchmark_name()] = run;
      }
    }
    ConsoleReporter::ReportRuns(reports);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nSummary (CPU time; ratio = muparser / Vexal)\n");
    std::map<std::string, double> ns_per_char;
    for (const ExpressionSet& set : Sets()) {
      double lowest = 1e300;
      for (size_t i = 0; i < set.expressions.size(); ++i) {
        std::string suffix = std::string(set.name) + "/" + std::to_string(i);
        double ours = Time("Vexal/" + suffix);
        double theirs = Time("muparser/" + suffix);
        if (ours <= 0 || theirs <= 0) continue;
        double ratio = theirs / ours;
        if (ratio < lowest) lowest = ratio;
        std::printf("  %-9s %2zu  %8.1f ns  %9.1f ns  %6.1fx  %s\n", set.name, i, ours, theirs,
                    ratio, set.expressions[i].vexal.c_str());
      }
      if (lowest == 1e300) lowest = 0;  // the single expressions did not run
      double ours = Time(std::string("VexalSet/") + set.name);
      double theirs = Time(std::string("muparserSet/") + set.name);
      auto found = runs_.find(std::string("VexalSet/") + set.name);
      if (ours > 0 && theirs > 0 && found != runs_.end()) {
        double characters = found->second.counters.at("characters").value;
        ns_per_char[set.name] = ours / characters;
        std::printf("  set %-9s whole set %6.1fx, lowest single %6.1fx, %.2f ns per character\n",
                    set.name, theirs / ours, lowest, ours / characters);
      }
    }
    std::printf("\nVexalEvalExW against VexalEvalW (CPU time per set, same run)\n");
    for (const ExpressionSet& set : Sets()) {
      const double plain = Time(std::string("VexalSet/") + set.name);
      const double ex = Time(std::string("VexalExSet/") + set.name);
      const double strict = Time(std::string("VexalExStrictSet/") + set.name);
      if (plain > 0 && ex > 0) {
        std::printf("  %-9s VexalEvalW %9.1f ns  VexalEvalExW %9.1f ns  ratio %.3f", set.name,
                    plain, ex, ex / plain);
        if (strict > 0) std::printf("  strict %9.1f ns  ratio %.3f", strict, strict / plain);
        std::printf("\n");
      }
    }
    const double failing_plain = Time("VexalFailing/VexalEvalW");
    const double failing_ex = Time("VexalFailing/VexalEvalExW");
    if (failing_plain > 0 && failing_ex > 0) {
      const double count = static_cast<double>(FailingTexts().size());
      std::printf(
          "  failing   VexalEvalW %9.1f ns  VexalEvalExW %9.1f ns  ratio %.3f  (%.0f texts, "
          "%.1f ns and %.1f ns per text)\n",
          failing_plain, failing_ex, failing_ex / failing_plain, count, failing_plain / count,
          failing_ex / count);
    }
    for (const LongText& long_text : LongTexts()) {
      auto found = runs_.find(std::string("VexalLong/") + long_text.name);
      if (found == runs_.end()) continue;
      double characters = found->second.counters.at("characters").value;
      double per_char = found->second.GetAdjustedCPUTime() * 1e9 /
                        benchmark::GetTimeUnitMultiplier(found->second.time_unit) / characters;
      std::printf("  %-20s %9.0f chars  %6.2f ns per character", long_text.name, characters,
                  per_char);
      for (const auto& [set, typical] : ns_per_char) {
        std::printf("  (%.2f x the %s set's)", per_char / typical, set.c_str());
      }
      std::printf("  peak heap %.2f bytes per character\n",
                  found->second.counters.at("peak_heap_bytes_per_char").value);
    }
  }

 private:
  double Time(const std::string& name) const {
    auto found = runs_.find(name);
    if (found == runs_.end()) return -1;
    return found->second.GetAdjustedCPUTime() * 1e9 /
           benchmark::GetTimeUnitMultiplier(found->second.time_unit);
  }

  std::map<std::string, Run> runs_;
};

void RegisterAll() {
  for (const ExpressionSet& set : Sets()) {
    for (size_t i = 0; i < set.expressions.size(); ++i) {
      const Expression* e = &set.expressions[i];
      std::string suffix = std::string(set.name) + "/" + std::to_string(i);
      benchmark::RegisterBenchmark(("Vexal/" + suffix).c_str(), BM_Vexal, e);
      benchmark::RegisterBenchmark(("muparser/" + suffix).c_str(), BM_Muparser, e);
    }
    benchmark::RegisterBenchmark((std::string("VexalSet/") + set.name).c_str(), BM_VexalSet, &set);
    benchmark::RegisterBenchmark((std::string("VexalExSet/") + set.name).c_str(), BM_VexalExSet,
                                 &set, 0u);
    benchmark::RegisterBenchmark((std::string("VexalExStrictSet/") + set.name).c_str(),
                                 BM_VexalExSet, &set, static_cast<unsigned>(VEXAL_STRICT));
    benchmark::RegisterBenchmark((std::string("muparserSet/") + set.name).c_str(), BM_MuparserSet,
                                 &set);
  }
  benchmark::RegisterBenchmark("VexalFailing/VexalEvalW", BM_VexalFailing, false);
  benchmark::RegisterBenchmark("VexalFailing/VexalEvalExW", BM_VexalFailing, true);
  for (const LongText& long_text : LongTexts()) {
    benchmark::RegisterBenchmark((std::string("VexalLong/") + long_text.name).c_str(), BM_VexalLong,
                                 &long_text)
        ->Unit(benchmark::kMillisecond);
  }
}

}  // namespace

// The replacements pair malloc with free themselves; GCC cannot see that through the
// replaced operators and would warn.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  ++g_allocations;
  ++g_live;
  if (void* p = std::malloc(size ? size : 1)) {
    long long live = g_live_bytes += static_cast<long long>(malloc_usable_size(p));
    long long peak = g_peak_bytes.load();
    while (live > peak && !g_peak_bytes.compare_exchange_weak(peak, live)) {
    }
    return p;
  }
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  if (p) {
    --g_live;
    g_live_bytes -= static_cast<long long>(malloc_usable_size(p));
  }
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  CheckAgreement();
  RegisterAll();
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

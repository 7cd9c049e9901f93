// Evaluation cost of typical calculator expressions: Vexal's one call per expression against
// muparser's one-shot path (the parser object reused: set the expression, evaluate).
//
// Besides time, each Vexal benchmark reports the heap allocations made per call (counted by
// a replacement of the global allocation functions of this program, which the library's own
// allocations also go through) and the net growth of live allocations over the run.
#include <benchmark/benchmark.h>
#include <muParser.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "vexal.h"

namespace {

std::atomic<long long> g_allocations{0};
std::atomic<long long> g_live{0};

constexpr double kErrorValue = 9.176871e+123;

struct Expression {
  const char* vexal;     // as a user types it for Vexal
  const char* muparser;  // the same expression in muparser's syntax
};

const std::vector<Expression>& Expressions() {
  static const std::vector<Expression> list = {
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
  };
  return list;
}

std::u16string Widen(const char* text) {
  std::u16string wide;
  for (const char* p = text; *p; ++p) wide.push_back(static_cast<char16_t>(*p));
  return wide;
}

void BM_VexalEvalW(benchmark::State& state) {
  const Expression& e = Expressions()[state.range(0)];
  std::u16string text = Widen(e.vexal);
  const auto* wide = reinterpret_cast<const VexalWideChar*>(text.c_str());
  // Warm up, then measure allocations over the timed loop.
  benchmark::DoNotOptimize(VexalEvalW(wide, kErrorValue));
  long long allocations_before = g_allocations.load();
  long long live_before = g_live.load();
  for (auto _ : state) {
    benchmark::DoNotOptimize(VexalEvalW(wide, kErrorValue));
  }
  // Both figures are read before the counters are stored: storing one allocates.
  const long long allocations = g_allocations.load() - allocations_before;
  const long long live_growth = g_live.load() - live_before;
  state.counters["allocs_per_call"] =
      benchmark::Counter(static_cast<double>(allocations) / state.iterations());
  state.counters["live_growth"] = static_cast<double>(live_growth);
  state.SetLabel(e.vexal);
}

void BM_MuparserOneShot(benchmark::State& state) {
  const Expression& e = Expressions()[state.range(0)];
  mu::Parser parser;
  std::string text = e.muparser;
  for (auto _ : state) {
    parser.SetExpr(text);
    benchmark::DoNotOptimize(parser.Eval());
  }
  state.SetLabel(e.muparser);
}

void AllExpressions(benchmark::internal::Benchmark* b) {
  for (size_t i = 0; i < Expressions().size(); ++i) b->Arg(static_cast<int64_t>(i));
}

BENCHMARK(BM_VexalEvalW)->Apply(AllExpressions);
BENCHMARK(BM_MuparserOneShot)->Apply(AllExpressions);

// The whole set, one expression after another, for a single ratio.
void BM_VexalEvalWAll(benchmark::State& state) {
  std::vector<std::u16string> texts;
  for (const Expression& e : Expressions()) texts.push_back(Widen(e.vexal));
  for (auto _ : state) {
    for (const auto& t : texts) {
      benchmark::DoNotOptimize(
          VexalEvalW(reinterpret_cast<const VexalWideChar*>(t.c_str()), kErrorValue));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(texts.size()));
}
BENCHMARK(BM_VexalEvalWAll);

void BM_MuparserOneShotAll(benchmark::State& state) {
  mu::Parser parser;
  std::vector<std::string> texts;
  for (const Expression& e : Expressions()) texts.emplace_back(e.muparser);
  for (auto _ : state) {
    for (const auto& t : texts) {
      parser.SetExpr(t);
      benchmark::DoNotOptimize(parser.Eval());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(Expressions().size()));
}
BENCHMARK(BM_MuparserOneShotAll);

}  // namespace

// The replacements pair malloc with free themselves; GCC cannot see that through the
// replaced operators and would warn.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  ++g_allocations;
  ++g_live;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  if (p) --g_live;
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }

BENCHMARK_MAIN();

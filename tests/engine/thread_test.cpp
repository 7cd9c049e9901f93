// VexalEvalW and VexalEvalExW in eight threads at once, each thread under a floating-point
// setting of its own (two settings in turn), against the results of one thread alone: the
// golden file's expressions with every flag. The same test runs under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cstdint>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "common/text/wide_text.h"
#include "engine_binding.h"
#include "fp_control_snapshot.h"

namespace vexal_test {
namespace {

const double kErr = std::bit_cast<double>(uint64_t{0x59ABC3A7C0EE5450});

const char* GoldenPath() {
#ifdef _WIN32
  return VEXAL_GOLDEN_FILE_WIN;
#else
  return VEXAL_GOLDEN_FILE;
#endif
}

std::vector<std::u16string> GoldenExpressions() {
  std::ifstream in(GoldenPath(), std::ios::binary);
  std::vector<std::u16string> texts;
  std::string line;
  while (std::getline(in, line)) {
    const size_t tab = line.find('\t');
    if (line.empty() || line[0] == '#' || tab == std::string::npos) continue;
    std::string text;
    for (size_t i = tab + 1; i < line.size(); ++i) {
      if (line[i] == '\\' && i + 1 < line.size()) {
        const char n = line[++i];
        text += n == 'n' ? '\n' : n == 't' ? '\t' : n == 'r' ? '\r' : n;
      } else {
        text += line[i];
      }
    }
    texts.push_back(nomiku::FromUtf8(text));
  }
  return texts;
}

// The usual setting, and one that rounds upwards (at double precision on the x87 unit).
FpControl Setting(int which) {
  FpControl control;
  control.x87 = which == 0 ? 0x037F : 0x0A7F;
#if defined(__x86_64__)
  control.sse = which == 0 ? 0x1F80 : 0x5F80;
#endif
  return control;
}

struct Outcome {
  uint64_t w;
  uint64_t ex[4];  // flags 0 to 3
  VexalDiagnostic diagnostic[4];
  bool operator==(const Outcome& o) const {
    if (w != o.w) return false;
    for (int f = 0; f < 4; ++f) {
      if (ex[f] != o.ex[f] || diagnostic[f].kind != o.diagnostic[f].kind ||
          diagnostic[f].position != o.diagnostic[f].position ||
          diagnostic[f].length != o.diagnostic[f].length) {
        return false;
      }
    }
    return true;
  }
};

Outcome Evaluate(const std::u16string& text, const FpControl& setting) {
  const auto* wide = reinterpret_cast<const VexalWideChar*>(text.c_str());
  Outcome outcome{};
  WriteFpControl(setting);
  outcome.w = std::bit_cast<uint64_t>(Engine().eval_w(wide, kErr));
  for (unsigned flags = 0; flags < 4; ++flags) {
    WriteFpControl(setting);
    outcome.ex[flags] =
        std::bit_cast<uint64_t>(Engine().eval_ex_w(wide, kErr, flags, &outcome.diagnostic[flags]));
  }
  return outcome;
}

TEST(EngineThreadTest, EightThreadsGiveTheResultsOfOne) {
  const std::vector<std::u16string> texts = GoldenExpressions();
  ASSERT_GT(texts.size(), 1000u);
  const FpControl caller = ReadFpControl();
  std::vector<Outcome> alone[2];
  for (int setting = 0; setting < 2; ++setting) {
    for (const std::u16string& text : texts)
      alone[setting].push_back(Evaluate(text, Setting(setting)));
  }
  WriteFpControl(caller);
  // The two settings differ on some texts, so that a setting that leaks between threads shows.
  int differing = 0;
  for (size_t i = 0; i < texts.size(); ++i) differing += !(alone[0][i] == alone[1][i]);
  EXPECT_GT(differing, 0);

  constexpr int kThreads = 8;
  std::atomic<int> mismatches{0};
  std::atomic<int> first_mismatch{-1};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      const int setting = t % 2;
      const size_t n = texts.size();
      for (int round = 0; round < 3; ++round) {
        for (size_t k = 0; k < n; ++k) {
          const size_t i = (k + static_cast<size_t>(t) * n / kThreads) % n;  // each its own order
          if (!(Evaluate(texts[i], Setting(setting)) == alone[setting][i])) {
            ++mismatches;
            int expected = -1;
            first_mismatch.compare_exchange_strong(expected, static_cast<int>(i));
          }
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mismatches.load(), 0) << "first at \""
                                  << (first_mismatch >= 0 ? nomiku::ToUtf8(texts[first_mismatch])
                                                          : std::string())
                                  << "\"";
}

}  // namespace
}  // namespace vexal_test

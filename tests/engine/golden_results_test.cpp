// Both builds must give bit-identical results: every expression of the golden file, recorded
// from the native library, evaluates to exactly the recorded bits here too.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "engine_binding.h"

namespace vexal_test {
namespace {

const double kErr = std::bit_cast<double>(uint64_t{0x59ABC3A7C0EE5450});

std::string GoldenPath() {
#ifdef _WIN32
  return VEXAL_GOLDEN_FILE_WIN;
#else
  return VEXAL_GOLDEN_FILE;
#endif
}

TEST(GoldenResultsTest, EveryRecordedResultIsReproducedBitForBit) {
  std::ifstream in(GoldenPath(), std::ios::binary);
  ASSERT_TRUE(in) << "cannot open " << GoldenPath();
  std::string line;
  int checked = 0;
  int failures = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    size_t tab = line.find('\t');
    ASSERT_NE(tab, std::string::npos) << line;
    std::string expected = line.substr(0, tab);
    std::string expression = line.substr(tab + 1);
    // The file escapes line breaks and tabs inside expressions.
    std::string unescaped;
    for (size_t i = 0; i < expression.size(); ++i) {
      if (expression[i] == '\\' && i + 1 < expression.size()) {
        char n = expression[++i];
        unescaped += n == 'n' ? '\n' : n == 't' ? '\t' : n == 'r' ? '\r' : n;
      } else {
        unescaped += expression[i];
      }
    }
    double got = EvalW(unescaped, kErr);
    // The diagnostic entry point gives the same bits, and says whether the text failed.
    VexalDiagnostic diagnostic;
    const double got_ex = EvalExW(unescaped, kErr, 0, &diagnostic);
    if ((std::bit_cast<uint64_t>(got_ex) != std::bit_cast<uint64_t>(got) ||
         (diagnostic.kind != VEXAL_OK) != (expected == "error")) &&
        ++failures <= 20) {
      ADD_FAILURE() << "\"" << expression << "\": VexalEvalExW gave " << got_ex << " (kind "
                    << diagnostic.kind << "), VexalEvalW " << got;
    }
    char hex[32];
    std::snprintf(hex, sizeof(hex), "%016llx",
                  static_cast<unsigned long long>(std::bit_cast<uint64_t>(got)));
    std::string actual = got == kErr ? "error" : hex;
    if (actual != expected && ++failures <= 20) {
      ADD_FAILURE() << "\"" << expression << "\": expected " << expected << ", got " << actual;
    }
    ++checked;
  }
  EXPECT_EQ(failures, 0);
  EXPECT_GT(checked, 1000);
}

}  // namespace
}  // namespace vexal_test

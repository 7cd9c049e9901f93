// vexal: evaluates each argument, or each line of standard input when there is none, and
// prints the shortest text that reads back as the same double, or "error".
#include <charconv>
#include <cmath>
#include <cstring>
#include <iostream>
#include <string>

#include "vexal.h"

namespace {

// A value no ordinary expression yields, so that a failure is told apart from a result.
constexpr double kErrorValue = 9.176871e+123;

void PrintResult(const std::string& expression) {
  double value = VexalEvalA(expression.c_str(), kErrorValue);
  if (value == kErrorValue) {
    std::cout << "error\n";
    return;
  }
  if (std::isinf(value)) {
    std::cout << (value > 0 ? "inf" : "-inf") << '\n';
    return;
  }
  char text[64];
  auto result = std::to_chars(text, text + sizeof(text), value);
  std::cout << std::string(text, result.ptr) << '\n';
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    for (int i = 1; i < argc; ++i) PrintResult(argv[i]);
    return 0;
  }
  std::string line;
  while (std::getline(std::cin, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    PrintResult(line);
  }
  return 0;
}

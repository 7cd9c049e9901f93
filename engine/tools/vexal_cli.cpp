// vexal: evaluates each argument, or each line of standard input when there is none, and
// prints the shortest text that reads back as the same double. A text that fails is printed
// with a line that marks where it fails (^~~~ under the span) and the sentence of its kind;
// the exit code is then 1. Options: --strict reads strictly (VEXAL_STRICT), --degrees takes
// and gives angles in degrees (VEXAL_DEGREES).
#include <charconv>
#include <cmath>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "vexal.h"

namespace {

// A value no ordinary expression yields; the diagnostic tells a failure apart in any case.
constexpr double kErrorValue = 9.176871e+123;

// UTF-8 to UTF-16; `starts` receives, for every code unit, the byte where its character starts.
// A byte that is no part of a valid sequence becomes U+FFFD.
std::u16string Widen(const std::string& utf8, std::vector<size_t>& starts) {
  std::u16string out;
  for (size_t i = 0; i < utf8.size();) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    int extra = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : 0;
    char32_t c = extra == 0 ? byte : byte & (0x3F >> extra);
    bool valid = byte < 0x80 || (byte >= 0xC2 && byte <= 0xF4);
    for (int k = 1; valid && k <= extra; ++k) {
      if (i + k >= utf8.size() || (static_cast<unsigned char>(utf8[i + k]) & 0xC0) != 0x80) {
        valid = false;
      } else {
        c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
      }
    }
    if (!valid) {
      c = 0xFFFD;
      extra = 0;
    }
    if (c >= 0x10000) {
      out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
      starts.push_back(i);
      starts.push_back(i);
    } else {
      out.push_back(static_cast<char16_t>(c));
      starts.push_back(i);
    }
    i += 1 + extra;
  }
  starts.push_back(utf8.size());
  return out;
}

// UTF-16 (the library's sentences) to UTF-8.
std::string Narrow(const VexalWideChar* text) {
  std::string out;
  for (size_t i = 0; text[i] != 0; ++i) {
    char32_t c = static_cast<char16_t>(text[i]);
    if (c >= 0xD800 && c < 0xDC00 && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char16_t>(text[++i]) - 0xDC00);
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Characters (not bytes) of the UTF-8 text from byte `from` to byte `to`.
size_t CharactersBetween(const std::string& utf8, size_t from, size_t to) {
  size_t count = 0;
  for (size_t i = from; i < to; ++i) count += (static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80;
  return count;
}

// The line under the text that marks the span: a blank for each character before it, "^"
// under its first character and "~" under the others. Tabs stay tabs so that it lines up.
std::string MarkLine(const std::string& utf8, const std::vector<size_t>& starts, int position,
                     int length) {
  const size_t first = starts[static_cast<size_t>(position)];
  const size_t end = starts[static_cast<size_t>(position + length)];
  std::string line;
  for (size_t i = 0; i < first; ++i) {
    if (utf8[i] == '\t') {
      line += '\t';
    } else if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) {
      line += ' ';
    }
  }
  line += '^';
  const size_t covered = CharactersBetween(utf8, first, end);
  if (covered > 1) line.append(covered - 1, '~');
  return line;
}

// Prints the result of one text; false when it fails.
bool PrintResult(const std::string& expression, unsigned flags) {
  std::vector<size_t> starts;
  const std::u16string wide = Widen(expression, starts);
  VexalDiagnostic diagnostic;
  const double value = VexalEvalExW(reinterpret_cast<const VexalWideChar*>(wide.c_str()),
                                    kErrorValue, flags, &diagnostic);
  if (diagnostic.kind != VEXAL_OK) {
    std::cout << expression << '\n';
    if (diagnostic.position >= 0 &&
        static_cast<size_t>(diagnostic.position + diagnostic.length) <= wide.size()) {
      std::cout << MarkLine(expression, starts, diagnostic.position, diagnostic.length) << '\n';
    }
    std::cout << "error: " << Narrow(VexalErrorTextW(diagnostic.kind, 0)) << '\n';
    return false;
  }
  if (std::isinf(value)) {
    std::cout << (value > 0 ? "inf" : "-inf") << '\n';
    return true;
  }
  char text[64];
  auto result = std::to_chars(text, text + sizeof(text), value);
  std::cout << std::string(text, result.ptr) << '\n';
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  unsigned flags = 0;
  std::vector<std::string> expressions;
  bool options_end = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (!options_end && argument == "--strict") {
      flags |= VEXAL_STRICT;
    } else if (!options_end && argument == "--degrees") {
      flags |= VEXAL_DEGREES;
    } else if (!options_end && argument == "--") {
      options_end = true;
    } else {
      expressions.push_back(argument);
    }
  }
  bool all_succeeded = true;
  if (!expressions.empty()) {
    for (const std::string& expression : expressions) {
      all_succeeded &= PrintResult(expression, flags);
    }
    return all_succeeded ? 0 : 1;
  }
  std::string line;
  while (std::getline(std::cin, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    all_succeeded &= PrintResult(line, flags);
  }
  return all_succeeded ? 0 : 1;
}

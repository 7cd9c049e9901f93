// The system code page of Linux is UTF-8.
#include "evaluate_expression.h"

namespace vexal {

bool AnsiToUtf16(const char* text, std::u16string& out) {
  out.clear();
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p != 0) {
    char32_t c = *p;
    int extra = c < 0x80             ? 0
                : (c & 0xE0) == 0xC0 ? 1
                : (c & 0xF0) == 0xE0 ? 2
                : (c & 0xF8) == 0xF0 ? 3
                                     : -1;
    // A byte that cannot begin a sequence becomes one U+FFFD, and decoding resumes at the next
    // byte.
    if (extra < 0) {
      out.push_back(0xFFFD);
      ++p;
      continue;
    }
    // Strips the length marker from the lead byte: the mask is 0x1F, 0x0F or 0x07 for one, two or
    // three following bytes.
    c &= extra == 0 ? 0x7F : (0x3F >> extra);
    int taken = 0;
    // The terminating NUL is no continuation byte, so a truncated sequence stops here without
    // reading past the text.
    while (taken < extra && (p[1 + taken] & 0xC0) == 0x80) {
      c = (c << 6) | (p[1 + taken] & 0x3F);
      ++taken;
    }
    p += 1 + taken;
    if (taken < extra || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      out.push_back(0xFFFD);
    } else if (c >= 0x10000) {
      // U+1F600 leaves 0xF600, which splits into 0xD83D and 0xDE00.
      c -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return !out.empty();
}

}  // namespace vexal

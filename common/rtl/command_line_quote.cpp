/*
 * Scans the inner characters first and builds a quoted copy only when one of them calls for it.
 */
#include "common/rtl/command_line_quote.h"

namespace nomiku {

std::u16string QuoteIfNeeded(const std::u16string& text, char16_t extraChar, char16_t quoteChar) {
  if (text.empty()) return std::u16string(2, quoteChar);
  if (text.size() < 3) return text;
  bool needsQuotes = false;
  for (size_t i = 1; i + 1 < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'\n' || c == u' ' || c == quoteChar || c == extraChar) {
      needsQuotes = true;
      break;
    }
  }
  if (!needsQuotes) return text;
  std::u16string quoted(1, quoteChar);
  // Quotes at the ends are doubled too: "a b" with its own quotes becomes """a b""".
  for (char16_t c : text) {
    quoted += c;
    if (c == quoteChar) quoted += c;
  }
  quoted += quoteChar;
  return quoted;
}

}  // namespace nomiku

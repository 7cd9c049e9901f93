/*
 * Folds UTF-16 units to upper case by fixed ranges and offsets, independent of the system locale,
 * and compares texts unit by unit on top of that.
 */
#include "common/settings/ignore_case.h"

namespace nomiku {

char16_t FoldCase(char16_t c) {
  if (c < 0x80) return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 0x20) : c;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 0x20);
  if (c == 0xFF) return 0x178;
  if (c >= 0x100 && c <= 0x17F) {
    // Latin Extended-A: upper and lower case alternate, in two different phases.
    if (c == 0x131) return c;  // dotless i has no pair here
    // Even-upper runs pair 0x100 with 0x101, so odd units step down by one; odd-upper runs pair
    // 0x139 with 0x13A, so even units do.
    const bool even_upper = (c <= 0x137) || (c >= 0x14A && c <= 0x177);
    const bool odd_upper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (even_upper && (c & 1) == 1) return static_cast<char16_t>(c - 1);
    if (odd_upper && (c & 1) == 0) return static_cast<char16_t>(c - 1);
    return c;
  }
  // Has to come before the range below, which would turn 0x3C2 into 0x3A2.
  if (c == 0x3C2) return 0x3A3;  // final sigma
  if (c >= 0x3B1 && c <= 0x3C9) return static_cast<char16_t>(c - 0x20);
  if (c >= 0x430 && c <= 0x44F) return static_cast<char16_t>(c - 0x20);
  if (c >= 0x450 && c <= 0x45F) return static_cast<char16_t>(c - 0x50);
  if (c >= 0xFF41 && c <= 0xFF5A) return static_cast<char16_t>(c - 0x20);
  return c;
}

bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i] && FoldCase(a[i]) != FoldCase(b[i])) return false;
  }
  return true;
}

}  // namespace nomiku

/*
 * Pure text and number rules without system calls, so they give the same result on every platform.
 */
#include "common/rtl/environment_text.h"

namespace nomiku {
namespace {

std::u16string HexDigits(uint32_t value, int digits) {
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  std::u16string text(digits, u'0');
  // Fills from the right, lowest four bits first: 0x1A with 8 digits gives "0000001A".
  for (int i = digits - 1; i >= 0; --i) {
    text[i] = kHex[value & 0xF];
    value >>= 4;
  }
  return text;
}

}  // namespace

std::u16string FolderFromEnvironmentValue(const std::u16string& value) {
  if (!value.empty() && value.back() == u'\\') return value;
  return value + u'\\';
}

std::u16string FormatTempFileName(const std::u16string& folder, const std::u16string& prefix,
                                  uint32_t tick, int random, const std::u16string& suffix) {
  // The unsigned cast keeps the remainder within 0 to 255: -1 gives "FF".
  return folder + prefix + HexDigits(tick, 8) + HexDigits(static_cast<uint32_t>(random) % 256u, 2) +
         suffix;
}

// The low 10 bits hold the primary language: 0x0411 & 0x3FF is 0x11.
bool IsJapaneseLocaleId(uint32_t localeId) { return (localeId & 0x3FF) == 0x11; }

}  // namespace nomiku

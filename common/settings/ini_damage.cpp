#include "common/settings/ini_damage.h"

#include "common/settings/ignore_case.h"

namespace nomiku {

namespace {

bool IsLineBreak(char16_t c) { return c == u'\r' || c == u'\n'; }

bool IsTextUnit(char16_t c) { return c >= 0x20 || c == u'\t' || IsLineBreak(c); }

}  // namespace

bool IsDamagedIniFile(std::string_view bytes, IniEncoding encoding, const IniDocument& document,
                      std::u16string_view cut_section) {
  const bool utf16 = encoding == IniEncoding::kUtf16LeBom || encoding == IniEncoding::kUtf16BeBom;
  const size_t mark = encoding == IniEncoding::kUtf8Bom ? 3 : utf16 ? 2 : 0;
  std::string_view body = bytes.substr(mark);
  if (utf16 && body.size() % 2 != 0) return true;
  const size_t unit = utf16 ? 2 : 1;
  const bool big_endian = encoding == IniEncoding::kUtf16BeBom;
  auto unit_at = [&](size_t i) -> char16_t {
    const auto first = static_cast<unsigned char>(body[i * unit]);
    if (!utf16) return first;
    const auto second = static_cast<unsigned char>(body[i * unit + 1]);
    return big_endian ? static_cast<char16_t>(first << 8 | second)
                      : static_cast<char16_t>(second << 8 | first);
  };
  const size_t units = body.size() / unit;
  bool blank = true;
  for (size_t i = 0; i < units; ++i) {
    const char16_t c = unit_at(i);
    if (!IsTextUnit(c)) return true;
    if (c > u' ') blank = false;
  }
  if (blank) return true;
  if (cut_section.empty() || IsLineBreak(unit_at(units - 1))) return false;
  const std::u16string* last = document.LastSectionName();
  return last && EqualsIgnoringCase(*last, cut_section);
}

}  // namespace nomiku

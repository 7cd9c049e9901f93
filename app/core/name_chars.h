// The characters of names: those of the expression library and those of user-defined values.
#ifndef NOMIKU_APP_CORE_NAME_CHARS_H_
#define NOMIKU_APP_CORE_NAME_CHARS_H_

namespace nomiku {

inline bool IsAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// A letter a name may hold: ASCII and the other Latin letters, Greek, Cyrillic, kana (the
// prolonged sound mark "ー" among them), kanji, "々" and the half-width katakana.
inline bool IsNameLetter(char16_t c) {
  if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')) return true;
  if (c >= 0x00C0 && c <= 0x024F) return c != 0x00D7 && c != 0x00F7;
  return (c >= 0x0370 && c <= 0x052F) || (c >= 0x3041 && c <= 0x309F) ||
         (c >= 0x30A1 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF) || c == 0x3005 ||
         (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF66 && c <= 0xFF9F);
}

// A character that may follow the first one of a name.
inline bool IsNameChar(char16_t c) { return IsNameLetter(c) || IsAsciiDigit(c) || c == u'_'; }

}  // namespace nomiku

#endif  // NOMIKU_APP_CORE_NAME_CHARS_H_

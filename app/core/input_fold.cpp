#include "app/core/input_fold.h"

namespace nomiku {

char16_t FoldInputChar(char16_t c) {
  if (c >= 0xFF01 && c <= 0xFF5E) return static_cast<char16_t>(c - 0xFF01 + 0x21);
  // The dashes an input method or a pasted text may hold for a minus sign.
  if (c >= 0x2010 && c <= 0x2015) return u'-';
  switch (c) {
    case 0x00A0:  // no-break space
    case 0x202F:  // narrow no-break space
    case 0x3000:  // ideographic space
      return u' ';
    case 0x00D7:
      return u'*';
    case 0x00F7:
      return u'/';
    case 0x2212:
      return u'-';
    default:
      return c;
  }
}

std::u16string FoldInputText(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) c = FoldInputChar(c);
  return out;
}

}  // namespace nomiku

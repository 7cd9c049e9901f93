/*
 * Fetches the number separators of the user's Windows locale.
 */
#include "app/window/locale_separators.h"

#include <windows.h>

namespace nomiku {
namespace {

char16_t LocaleCharacter(LCTYPE type, char16_t fallback) {
  wchar_t text[8] = {};
  // The count includes the closing null: 0 is a failure and 1 an empty separator.
  if (GetLocaleInfoW(LOCALE_USER_DEFAULT, type, text, 8) <= 1) return fallback;
  return static_cast<char16_t>(text[0]);
}

}  // namespace

NumberSeparators UserNumberSeparators() {
  return {LocaleCharacter(LOCALE_SDECIMAL, u'.'), LocaleCharacter(LOCALE_STHOUSAND, u',')};
}

}  // namespace nomiku

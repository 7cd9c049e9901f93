// The keypad buttons that insert their caption into the expression box.
#ifndef NOMIKU_APP_WINDOW_KEYPAD_LAYOUT_H_
#define NOMIKU_APP_WINDOW_KEYPAD_LAYOUT_H_

#include <span>
#include <string>

#include "winui/control.h"

namespace nomiku {

struct KeypadKey {
  int number;  // ButtonN
  int left;
  int top;
  int width;
  const char16_t* caption;
  const char16_t* hint;  // empty for none
  // What the key does, in words, after its caption in the name assistive technology hears
  // (KeyAccessibleName); empty where the caption says it (the digits).
  const char16_t* meaning;
};

// Every key is 21 pixels high.
inline constexpr int kKeypadKeyHeight = 21;

std::span<const KeypadKey> KeypadKeys();

// The decimal key (Button2) writes the locale's decimal separator, and shows it as its caption.
inline constexpr int kDecimalKeyNumber = 2;
std::u16string KeypadCaption(const KeypadKey& key, char16_t decimal_separator);

// The meaning of the key ButtonN (empty for an unknown number).
std::u16string KeypadMeaning(int number);

// Gives a key its name for assistive technology, its caption, which a voice-control user says
// as it is written, then its meaning ("sqrt() 平方根"; different for every key), and the key or
// text typed for the same effect as its shortcut.
void NameKey(winui::TControl& key, const std::u16string& meaning, const std::u16string& typed);

}  // namespace nomiku

#endif  // NOMIKU_APP_WINDOW_KEYPAD_LAYOUT_H_

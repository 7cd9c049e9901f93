// The keypad buttons that insert their caption into the expression box.
#ifndef NOMIKU_APP_WINDOW_KEYPAD_LAYOUT_H_
#define NOMIKU_APP_WINDOW_KEYPAD_LAYOUT_H_

#include <span>
#include <string>

namespace nomiku {

struct KeypadKey {
  int number;  // ButtonN
  int left;
  int top;
  int width;
  const char16_t* caption;
  const char16_t* hint;  // empty for none
  // What the key does, as assistive technology names it; different for every key.
  const char16_t* accessible_name;
};

// Every key is 21 pixels high.
inline constexpr int kKeypadKeyHeight = 21;

std::span<const KeypadKey> KeypadKeys();

// The decimal key (Button2) writes the locale's decimal separator, and shows it as its caption.
inline constexpr int kDecimalKeyNumber = 2;
std::u16string KeypadCaption(const KeypadKey& key, char16_t decimal_separator);

}  // namespace nomiku

#endif  // NOMIKU_APP_WINDOW_KEYPAD_LAYOUT_H_

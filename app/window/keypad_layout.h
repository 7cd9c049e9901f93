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

// The name of a key for assistive technology: its caption, which a voice-control user says as
// it is written, then its meaning ("sqrt() 平方根"); different for every key.
std::u16string KeyAccessibleName(const std::u16string& caption, const std::u16string& meaning);

}  // namespace nomiku

#endif  // NOMIKU_APP_WINDOW_KEYPAD_LAYOUT_H_

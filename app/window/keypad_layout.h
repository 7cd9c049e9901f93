// The keypad buttons that insert their caption into the expression box.
#ifndef NOMIKU_APP_WINDOW_KEYPAD_LAYOUT_H_
#define NOMIKU_APP_WINDOW_KEYPAD_LAYOUT_H_

#include <span>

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

}  // namespace nomiku

#endif  // NOMIKU_APP_WINDOW_KEYPAD_LAYOUT_H_

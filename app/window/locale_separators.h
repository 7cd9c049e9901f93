// The user's number-format separators, read at each use.
#ifndef NOMIKU_APP_WINDOW_LOCALE_SEPARATORS_H_
#define NOMIKU_APP_WINDOW_LOCALE_SEPARATORS_H_

namespace nomiku {

struct NumberSeparators {
  char16_t decimal;
  char16_t thousands;
};

// The first character of each separator of the user's locale ("." and "," when unreadable).
NumberSeparators UserNumberSeparators();

}  // namespace nomiku

#endif  // NOMIKU_APP_WINDOW_LOCALE_SEPARATORS_H_

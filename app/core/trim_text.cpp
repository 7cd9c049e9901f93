/*
 * Narrows a view from both ends without copying, so the result points into the caller's text.
 */
#include "app/core/trim_text.h"

namespace nomiku {

std::u16string_view TrimControlChars(std::u16string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && text[begin] < 33) ++begin;
  while (end > begin && text[end - 1] < 33) --end;
  return text.substr(begin, end - begin);
}

}  // namespace nomiku

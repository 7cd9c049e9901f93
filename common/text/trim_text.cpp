#include "common/text/trim_text.h"

#include <type_traits>

namespace nomiku {
namespace {

template <typename Char>
std::basic_string_view<Char> Trim(std::basic_string_view<Char> text) {
  using Code = std::make_unsigned_t<Char>;
  const auto is_control = [](Char c) { return static_cast<Code>(c) < 33; };
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && is_control(text[begin])) ++begin;
  while (end > begin && is_control(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

}  // namespace

std::u16string_view TrimControlChars(std::u16string_view text) { return Trim(text); }

std::string_view TrimControlChars(std::string_view text) { return Trim(text); }

}  // namespace nomiku

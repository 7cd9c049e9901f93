// Conversions between the UTF-16 strings of the portable code and the platform's texts.
#ifndef NOMIKU_COMMON_TEXT_WIDE_TEXT_H_
#define NOMIKU_COMMON_TEXT_WIDE_TEXT_H_

#include <string>
#include <string_view>

namespace nomiku {

// UTF-8 to UTF-16; malformed sequences become U+FFFD.
std::u16string FromUtf8(std::string_view text);
// UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
std::string ToUtf8(std::u16string_view text);

#ifdef _WIN32
// On Windows wchar_t is a UTF-16 code unit, so the two string kinds share one representation.
inline const wchar_t* WidePtr(const std::u16string& text) {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}
inline std::u16string FromWide(const wchar_t* text) {
  return text ? std::u16string(reinterpret_cast<const char16_t*>(text)) : std::u16string();
}
inline std::u16string FromWide(const wchar_t* text, size_t length) {
  return std::u16string(reinterpret_cast<const char16_t*>(text), length);
}
#endif

}  // namespace nomiku

#endif  // NOMIKU_COMMON_TEXT_WIDE_TEXT_H_

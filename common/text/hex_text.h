// A 32-bit value written in hexadecimal digits, as UTF-16 text.
#ifndef NOMIKU_COMMON_TEXT_HEX_TEXT_H_
#define NOMIKU_COMMON_TEXT_HEX_TEXT_H_

#include <cstdint>
#include <string>

namespace nomiku {

// The value's eight hexadecimal digits, upper case, leading zeros kept ("0000BEEF").
std::u16string HexText(uint32_t value);

}  // namespace nomiku

#endif  // NOMIKU_COMMON_TEXT_HEX_TEXT_H_

// Reading back the numbers that FormatGeneral writes.
#ifndef NOMIKU_APP_CORE_NUMBER_PARSE_H_
#define NOMIKU_APP_CORE_NUMBER_PARSE_H_

#include <optional>
#include <string_view>

namespace nomiku {

// An optional sign, digits with at most one decimal separator, and an optional exponent with
// "E" or "e"; also "NAN", "INF" and "-INF". The separator may be `decimal_separator`, "." or ","
// so that texts written under another locale stay readable. Nothing else is accepted (no blanks,
// no grouping). The result is the correctly rounded double.
std::optional<double> ParseNumberText(std::u16string_view text, char16_t decimal_separator);

}  // namespace nomiku

#endif  // NOMIKU_APP_CORE_NUMBER_PARSE_H_

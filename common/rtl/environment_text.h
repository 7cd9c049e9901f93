// Text rules behind the folder and locale queries, usable on any platform.
#ifndef NOMIKU_COMMON_RTL_ENVIRONMENT_TEXT_H_
#define NOMIKU_COMMON_RTL_ENVIRONMENT_TEXT_H_

#include <cstdint>
#include <string>

namespace nomiku {

// A folder taken from an environment variable: "\" alone when empty, else the value with a
// trailing "\" added when missing.
std::u16string FolderFromEnvironmentValue(const std::u16string& value);
// folder + prefix + tick as 8 upper-case hex digits + (random % 256) as 2 hex digits + suffix.
std::u16string FormatTempFileName(const std::u16string& folder, const std::u16string& prefix,
                                  uint32_t tick, int random, const std::u16string& suffix);
// True when the primary language (low 10 bits) of a locale identifier is Japanese (0x11).
bool IsJapaneseLocaleId(uint32_t localeId);

}  // namespace nomiku

#endif  // NOMIKU_COMMON_RTL_ENVIRONMENT_TEXT_H_

// The few file and code-page services the INI store needs from the platform.
#ifndef NOMIKU_COMMON_SETTINGS_PLATFORM_FILE_H_
#define NOMIKU_COMMON_SETTINGS_PLATFORM_FILE_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace nomiku::platform_file {

enum class ReadStatus { kOk, kMissing, kFailed };

// The largest file ReadWholeFile takes; settings files are far smaller.
inline constexpr std::size_t kMaxFileSize = 64u << 20;

// Reads the whole file into `bytes`. kMissing when there is no such file, kFailed when it
// exists but cannot be read (no right, locked, a folder, larger than kMaxFileSize).
ReadStatus ReadWholeFile(const std::u16string& path, std::string* bytes);

// Writes `bytes` to a new file beside `path` and then puts it in place of `path`. The old file
// stays untouched unless the whole write succeeded.
bool ReplaceWithContents(const std::u16string& path, std::string_view bytes);

// Text in the system's ANSI code page (UTF-8 on POSIX systems).
std::u16string DecodeAnsi(std::string_view bytes);
// The text in the ANSI code page, or nothing when the code page cannot express all of it.
std::optional<std::string> EncodeAnsi(std::u16string_view text);

}  // namespace nomiku::platform_file

#endif  // NOMIKU_COMMON_SETTINGS_PLATFORM_FILE_H_

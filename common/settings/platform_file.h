// The few file and code-page services the INI store needs from the platform.
#ifndef NOMIKU_COMMON_SETTINGS_PLATFORM_FILE_H_
#define NOMIKU_COMMON_SETTINGS_PLATFORM_FILE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nomiku::platform_file {

enum class ReadStatus { kOk, kMissing, kFailed };

// Why a file could not be read or written, as far as the user can act on it.
enum class FileErrorKind {
  kNone,
  kDiskFull,
  kReadOnly,      // the file (or the medium) is write-protected
  kAccessDenied,  // no right to write in the folder or the file
  kLocked,        // another program holds the file
  kNotAFile,      // a folder or another non-file is where the file should be
  kNoFolder,      // the folder does not exist
  kUnreadable,    // the file exists but could not be read
  kOther,
};

struct FileError {
  FileErrorKind kind = FileErrorKind::kNone;
  std::uint32_t code = 0;  // the system's error number, 0 when none applies
  explicit operator bool() const { return kind != FileErrorKind::kNone; }
};

// The largest file ReadWholeFile takes; settings files are far smaller.
inline constexpr std::size_t kMaxFileSize = 64u << 20;

// Reads the whole file into `bytes`. kMissing when there is no such file, kFailed when it
// exists but cannot be read (no right, locked, a folder, larger than kMaxFileSize); `error`, when
// given, then says why.
ReadStatus ReadWholeFile(const std::u16string& path, std::string* bytes,
                         FileError* error = nullptr);

// Writes `bytes` to a new file beside the file and then puts it in place in one rename, flushed
// through to the disk. When `path` is a symbolic link, the file it points to is replaced (the
// temporary file lies in that file's folder) and the link stays. A read-only file is not
// replaced. When `backup` is not empty and the file exists, its previous content is copied there
// first (a failed copy does not stop the save). The old file stays untouched unless the whole
// write succeeded.
FileError ReplaceWithContents(const std::u16string& path, std::string_view bytes,
                              const std::u16string& backup = {});

// Deletes the file; true when it is gone (also when there was none).
bool RemoveFile(const std::u16string& path);

// Deletes the temporary files that ReplaceWithContents left beside `path` (or beside the file
// it links to) in a process that no longer runs.
void RemoveStaleTemporaryFiles(const std::u16string& path);

// Text in the system's ANSI code page (UTF-8 on POSIX systems).
std::u16string DecodeAnsi(std::string_view bytes);
// The text in the ANSI code page, or nothing when the code page cannot express all of it.
std::optional<std::string> EncodeAnsi(std::u16string_view text);

}  // namespace nomiku::platform_file

#endif  // NOMIKU_COMMON_SETTINGS_PLATFORM_FILE_H_

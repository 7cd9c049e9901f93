// The few file and code-page services the INI store needs from the platform.
#ifndef NOMIKU_COMMON_SETTINGS_PLATFORM_FILE_H_
#define NOMIKU_COMMON_SETTINGS_PLATFORM_FILE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace nomiku::platform_file {

enum class ReadStatus { kOk, kMissing, kFailed };

// Why a file could not be read or written, as far as the user can act on it.
enum class FileErrorKind {
  kNone,
  kDiskFull,
  kReadOnly,        // the file is write-protected
  kReadOnlyMedium,  // the disk or the medium is write-protected
  kAccessDenied,    // no right to write in the folder or the file
  kLocked,          // another program holds the file
  kNotAFile,        // a folder or another non-file is where the file should be
  kNoFolder,        // the folder does not exist
  kUnreadable,      // the file exists but could not be read
  kBackupFailed,    // the backup of the previous content could not be made or checked
  kLockTimeout,     // another window kept the file's save lock longer than the save waits
  kOther,
};

struct FileError {
  FileErrorKind kind = FileErrorKind::kNone;
  std::uint32_t code = 0;  // the system's error number, 0 when none applies
  explicit operator bool() const { return kind != FileErrorKind::kNone; }
};

// The largest file ReadWholeFile takes; settings files are far smaller.
inline constexpr std::size_t kMaxFileSize = 64u << 20;

// How long a read, a rename or a lock waits for another program that holds the file for a
// moment (a sharing violation) before it counts as failed.
inline constexpr unsigned kSharingRetryMs = 1000;

// Reads the whole file into `bytes`. The file is opened with read, write and delete sharing, so
// that the reader never stops another program from replacing it; a sharing violation is retried
// for kSharingRetryMs. kMissing when there is no such file, kFailed when it exists but cannot be
// read (no right, locked, a folder, larger than kMaxFileSize); `error`, when given, then says why.
ReadStatus ReadWholeFile(const std::u16string& path, std::string* bytes,
                         FileError* error = nullptr);

// The step of a whole-file replacement that keeps the previous content: the old file is renamed
// to `path` (replacing an older backup) and then read back and compared with `expected` (the
// content the caller read from the file under its FileUpdateLock). A backup that cannot be made,
// or that does not hold `expected`, fails the replacement and the old file is put back.
struct BackupByRename {
  std::u16string path;
  std::string_view expected;
};

// Writes `bytes` to a new file beside the file, flushed through to the disk, and then puts it in
// place by renames: the old file becomes the backup when `backup` is given, then the new file
// takes its name. Every step is a rename, never a copy in place, so a kill or a full disk at any
// moment leaves either the old file or the new one whole (between the two renames, only the
// backup holds the old content). When `path` is a symbolic link, the file it points to is
// replaced (the temporary file lies in that file's folder) and the link stays. A read-only file
// is not replaced. The old file stays untouched unless the whole write succeeded. Renames that
// meet a sharing violation are retried for kSharingRetryMs.
FileError ReplaceWithContents(const std::u16string& path, std::string_view bytes,
                              const BackupByRename* backup = nullptr);

// The cross-process lock of one file's read–change–write cycle: an exclusive hold on the file
// `path` + ".lock" beside it. Every program that replaces the file through a read–merge–write
// takes it for the whole cycle, so that no cycle builds on content that another one is about to
// replace. Released when the object is destroyed, and by the system when the process ends.
class FileUpdateLock {
 public:
  // Waits up to `wait_ms` for the lock; null when it could not be had, with `error` saying why
  // (kLockTimeout when another holder kept it).
  static std::unique_ptr<FileUpdateLock> Acquire(const std::u16string& path, unsigned wait_ms,
                                                 FileError* error);
  static std::u16string LockPath(const std::u16string& path) { return path + u".lock"; }
  ~FileUpdateLock();
  FileUpdateLock(const FileUpdateLock&) = delete;
  FileUpdateLock& operator=(const FileUpdateLock&) = delete;

 private:
  explicit FileUpdateLock(std::intptr_t handle) : handle_(handle) {}
  std::intptr_t handle_;
};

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

// File access for POSIX systems: paths and the ANSI code page are UTF-8.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "common/settings/platform_file.h"
#include "common/settings/temporary_file_name.h"
#include "common/text/wide_text.h"

namespace nomiku::platform_file {

namespace {

// Owns one descriptor and closes it on scope exit, so early returns need no cleanup. A negative
// value means nothing is open.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  // Closes now and reports whether the close succeeded.
  bool Close() {
    const int fd = fd_;
    // Cleared first, so the destructor cannot close the same number a second time.
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A write may take only part of the data: if 4 of 10 bytes go out, the next round offers the
    // other 6.
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

FileError Classify(int code) {
  switch (code) {
    case ENOSPC:
    case EDQUOT:
      return {FileErrorKind::kDiskFull, static_cast<std::uint32_t>(code)};
    case EROFS:
      return {FileErrorKind::kReadOnlyMedium, static_cast<std::uint32_t>(code)};
    case EACCES:
    case EPERM:
      return {FileErrorKind::kAccessDenied, static_cast<std::uint32_t>(code)};
    case EBUSY:
    case ETXTBSY:
      return {FileErrorKind::kLocked, static_cast<std::uint32_t>(code)};
    case EISDIR:
      return {FileErrorKind::kNotAFile, static_cast<std::uint32_t>(code)};
    case ENOENT:
    case ENOTDIR:
      return {FileErrorKind::kNoFolder, static_cast<std::uint32_t>(code)};
    default:
      return {FileErrorKind::kOther, static_cast<std::uint32_t>(code)};
  }
}

ReadStatus Failed(int code, FileError* error) {
  if (error) {
    *error = Classify(code);
    if (error->kind != FileErrorKind::kAccessDenied) error->kind = FileErrorKind::kUnreadable;
  }
  return ReadStatus::kFailed;
}

// The file a symbolic link points to (links followed to the end), or `path` itself when it is
// no link or its target does not exist.
std::string LinkTarget(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (!resolved) return path;
  std::string target(resolved);
  std::free(resolved);
  return target;
}

bool SameBytes(const std::string& path, std::string_view expected) {
  std::string bytes;
  return ReadWholeFile(FromUtf8(path), &bytes) == ReadStatus::kOk && bytes == expected;
}

}  // namespace

ReadStatus ReadWholeFile(const std::u16string& path, std::string* bytes, FileError* error) {
  bytes->clear();
  FileDescriptor file(::open(ToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return ReadStatus::kMissing;
    return Failed(errno, error);
  }
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return Failed(errno, error);
  if (!S_ISREG(info.st_mode)) {
    if (error) *error = {FileErrorKind::kNotAFile, EISDIR};
    return ReadStatus::kFailed;
  }
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      bytes->clear();
      return Failed(errno, error);
    }
    bytes->append(buffer, static_cast<size_t>(got));
    if (bytes->size() > kMaxFileSize) {
      bytes->clear();
      return Failed(EFBIG, error);
    }
  }
  return ReadStatus::kOk;
}

FileError ReplaceWithContents(const std::u16string& path, std::string_view bytes,
                              const BackupByRename* backup) {
  const std::string target = LinkTarget(ToUtf8(path));
  struct stat old_info {};
  const bool exists = ::stat(target.c_str(), &old_info) == 0;
  if (exists && !S_ISREG(old_info.st_mode)) return {FileErrorKind::kNotAFile, EISDIR};
  // A file nobody may write is read-only, also for a user whose rights would override it.
  if (exists && (old_info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    return {FileErrorKind::kReadOnly, EACCES};
  }
  const std::string temp = ToUtf8(TemporaryName(FromUtf8(target), ::getpid()));
  FileDescriptor file(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (file.get() < 0) return Classify(errno);
  if (exists) ::fchmod(file.get(), old_info.st_mode & 07777);
  int code = 0;
  if (!WriteAll(file.get(), bytes) || ::fsync(file.get()) != 0) code = errno;
  if (!file.Close() && code == 0) code = errno;
  if (code != 0) {
    ::unlink(temp.c_str());
    return Classify(code);
  }
  if (exists && backup) {
    const std::string backup_path = ToUtf8(backup->path);
    if (::rename(target.c_str(), backup_path.c_str()) != 0) {
      code = errno;
      ::unlink(temp.c_str());
      const FileError error = Classify(code);
      return {
          error.kind == FileErrorKind::kReadOnlyMedium ? error.kind : FileErrorKind::kBackupFailed,
          static_cast<std::uint32_t>(code)};
    }
    if (!SameBytes(backup_path, backup->expected)) {
      // Put the old file back as it was; the save has failed.
      ::rename(backup_path.c_str(), target.c_str());
      ::unlink(temp.c_str());
      return {FileErrorKind::kBackupFailed, 0};
    }
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    code = errno;
    ::unlink(temp.c_str());
    if (exists && backup) ::rename(ToUtf8(backup->path).c_str(), target.c_str());
    return Classify(code);
  }
  return {};
}

std::unique_ptr<FileUpdateLock> FileUpdateLock::Acquire(const std::u16string& path,
                                                        unsigned wait_ms, FileError* error) {
  const std::string lock_path = ToUtf8(LockPath(path));
  const int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (error) *error = Classify(errno);
    return nullptr;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline) {
      if (error) {
        *error = errno == EWOULDBLOCK ? FileError{FileErrorKind::kLockTimeout, 0} : Classify(errno);
      }
      ::close(fd);
      return nullptr;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return std::unique_ptr<FileUpdateLock>(new FileUpdateLock(fd));
}

FileUpdateLock::~FileUpdateLock() { ::close(static_cast<int>(handle_)); }

void RemoveStaleTemporaryFiles(const std::u16string& path) {
  const std::string target = LinkTarget(ToUtf8(path));
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash);
  const std::u16string prefix =
      FromUtf8(slash == std::string::npos ? target : target.substr(slash + 1)) + u".~";
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir)) {
    const std::optional<std::uint32_t> owner = TemporaryFileOwner(FromUtf8(entry->d_name), prefix);
    if (!owner || static_cast<pid_t>(*owner) == ::getpid()) continue;
    // Numbers beyond the range of process ids name no process.
    const bool possible = *owner > 0 && *owner <= 0x7FFFFFFFu;
    if (possible && (::kill(static_cast<pid_t>(*owner), 0) == 0 || errno == EPERM)) continue;
    ::unlink((folder + "/" + entry->d_name).c_str());
  }
  ::closedir(dir);
}

std::u16string DecodeAnsi(std::string_view bytes) { return FromUtf8(bytes); }

std::optional<std::string> EncodeAnsi(std::u16string_view text) {
  std::string bytes = ToUtf8(text);
  // An unpaired surrogate turns into U+FFFD on the way out and no longer matches, so such text is
  // refused.
  if (FromUtf8(bytes) != text) return std::nullopt;
  return bytes;
}

bool RemoveFile(const std::u16string& path) {
  return ::unlink(ToUtf8(path).c_str()) == 0 || errno == ENOENT;
}

}  // namespace nomiku::platform_file

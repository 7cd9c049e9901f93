// File access for POSIX systems: paths and the ANSI code page are UTF-8.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "common/settings/platform_file.h"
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

}  // namespace

ReadStatus ReadWholeFile(const std::u16string& path, std::string* bytes) {
  bytes->clear();
  FileDescriptor file(::open(ToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) {
    return (errno == ENOENT || errno == ENOTDIR) ? ReadStatus::kMissing : ReadStatus::kFailed;
  }
  struct stat info {};
  if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return ReadStatus::kFailed;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      bytes->clear();
      return ReadStatus::kFailed;
    }
    bytes->append(buffer, static_cast<size_t>(got));
    // Checked after appending, so a file of exactly kMaxFileSize bytes still passes.
    if (bytes->size() > kMaxFileSize) {
      bytes->clear();
      return ReadStatus::kFailed;
    }
  }
  return ReadStatus::kOk;
}

bool ReplaceWithContents(const std::u16string& path, std::string_view bytes) {
  const std::string target = ToUtf8(path);
  std::string temp = target + ".XXXXXX";
  // mkstemp replaces the XXXXXX in place. The file lies beside the target because rename cannot
  // cross file systems.
  FileDescriptor file(::mkstemp(temp.data()));
  if (file.get() < 0) return false;
  struct stat old_info {};
  // mkstemp creates the file with mode 0600, so an existing target's permission bits are copied
  // over.
  if (::stat(target.c_str(), &old_info) == 0) ::fchmod(file.get(), old_info.st_mode & 07777);
  const bool written = WriteAll(file.get(), bytes) && ::fsync(file.get()) == 0;
  // Close comes first in the condition so that it runs even after a failed write. The rename
  // happens only once the data is synced, so a failure before it leaves the old file untouched.
  if (!file.Close() || !written || ::rename(temp.c_str(), target.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

std::u16string DecodeAnsi(std::string_view bytes) { return FromUtf8(bytes); }

std::optional<std::string> EncodeAnsi(std::u16string_view text) {
  std::string bytes = ToUtf8(text);
  // An unpaired surrogate turns into U+FFFD on the way out and no longer matches, so such text is
  // refused.
  if (FromUtf8(bytes) != text) return std::nullopt;
  return bytes;
}

}  // namespace nomiku::platform_file

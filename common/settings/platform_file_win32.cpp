// File access for Windows: wide paths, the system's ANSI code page.
#include <windows.h>

#include "common/settings/platform_file.h"
#include "common/settings/temporary_file_name.h"
#include "common/text/wide_text.h"

namespace nomiku::platform_file {

namespace {

// Owns one file handle. INVALID_HANDLE_VALUE, which is what CreateFileW returns on failure, marks
// the empty state, not null.
class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  ~FileHandle() {
    if (valid()) ::CloseHandle(handle_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }
  bool Close() {
    const HANDLE handle = handle_;
    // Emptied first, so the destructor does not close the handle again.
    handle_ = INVALID_HANDLE_VALUE;
    return ::CloseHandle(handle) != 0;
  }

 private:
  HANDLE handle_;
};

bool WriteAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    // WriteFile takes a 32-bit count, so the data goes out in pieces of at most 1 MiB: 2.5 MiB
    // needs three calls if each one writes its whole piece.
    const DWORD chunk = bytes.size() > 0x100000 ? 0x100000 : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    // A successful call that wrote nothing also counts as failure, since the loop would otherwise
    // never end.
    if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

FileError Classify(DWORD code) {
  switch (code) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return {FileErrorKind::kDiskFull, code};
    case ERROR_WRITE_PROTECT:
      return {FileErrorKind::kReadOnlyMedium, code};
    case ERROR_ACCESS_DENIED:
      return {FileErrorKind::kAccessDenied, code};
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return {FileErrorKind::kLocked, code};
    case ERROR_PATH_NOT_FOUND:
    case ERROR_FILE_NOT_FOUND:
      return {FileErrorKind::kNoFolder, code};
    case ERROR_DIRECTORY:
      return {FileErrorKind::kNotAFile, code};
    default:
      return {FileErrorKind::kOther, code};
  }
}

ReadStatus Failed(DWORD code, FileError* error) {
  if (error) {
    *error = Classify(code);
    // The reader does not know more than that it could not read; a lock is worth saying.
    if (error->kind != FileErrorKind::kLocked && error->kind != FileErrorKind::kAccessDenied) {
      error->kind = FileErrorKind::kUnreadable;
    }
  }
  return ReadStatus::kFailed;
}

// The file a symbolic link points to (links followed to the end), or `path` itself when it is
// no link or cannot be opened.
std::u16string LinkTarget(const std::u16string& path) {
  FileHandle file(::CreateFileW(WidePtr(path), 0,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.valid()) return path;
  std::u16string final(MAX_PATH, u'\0');
  for (;;) {
    const DWORD length = ::GetFinalPathNameByHandleW(
        file.get(), reinterpret_cast<wchar_t*>(final.data()), static_cast<DWORD>(final.size()),
        FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return path;
    if (length < final.size()) {
      final.resize(length);
      break;
    }
    final.resize(length + 1);
  }
  if (final.rfind(u"\\\\?\\UNC\\", 0) == 0) {
    final = u"\\\\" + final.substr(8);
  } else if (final.rfind(u"\\\\?\\", 0) == 0) {
    final = final.substr(4);
  }
  // Only a link changes the file's name beyond letter case and the form of the path.
  return ::CompareStringOrdinal(reinterpret_cast<const wchar_t*>(final.data()),
                                static_cast<int>(final.size()),
                                reinterpret_cast<const wchar_t*>(path.data()),
                                static_cast<int>(path.size()), TRUE) == CSTR_EQUAL
             ? path
             : final;
}

bool IsSharingViolation(DWORD code) {
  return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION;
}

// Runs `attempt` (true on success) again while it fails with a sharing violation, or with
// "access denied" when `denied_too` (what a rename meets while another program has the file
// open without delete sharing), for up to kSharingRetryMs. The last error code stays set.
template <typename Attempt>
bool RetryWhileShared(Attempt attempt, bool denied_too) {
  const DWORD start = ::GetTickCount();
  for (;;) {
    if (attempt()) return true;
    const DWORD code = ::GetLastError();
    const bool shared = IsSharingViolation(code) || (denied_too && code == ERROR_ACCESS_DENIED);
    if (!shared || ::GetTickCount() - start >= kSharingRetryMs) {
      ::SetLastError(code);
      return false;
    }
    ::Sleep(20);
  }
}

bool Rename(const std::u16string& from, const std::u16string& to) {
  return RetryWhileShared(
      [&] {
        return ::MoveFileExW(WidePtr(from), WidePtr(to),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
      },
      true);
}

bool SameBytes(const std::u16string& path, std::string_view expected) {
  std::string bytes;
  return ReadWholeFile(path, &bytes) == ReadStatus::kOk && bytes == expected;
}

bool ProcessRuns(std::uint32_t id) {
  HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
  if (!process) return ::GetLastError() == ERROR_ACCESS_DENIED;
  DWORD code = 0;
  const bool runs = ::GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
  ::CloseHandle(process);
  return runs;
}

}  // namespace

ReadStatus ReadWholeFile(const std::u16string& path, std::string* bytes, FileError* error) {
  bytes->clear();
  HANDLE opened = INVALID_HANDLE_VALUE;
  RetryWhileShared(
      [&] {
        opened = ::CreateFileW(WidePtr(path), GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        return opened != INVALID_HANDLE_VALUE;
      },
      false);
  FileHandle file(opened);
  if (!file.valid()) {
    const DWORD code = ::GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return ReadStatus::kMissing;
    const DWORD attributes = ::GetFileAttributesW(WidePtr(path));
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      if (error) *error = {FileErrorKind::kNotAFile, code};
      return ReadStatus::kFailed;
    }
    return Failed(code, error);
  }
  char buffer[65536];
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr)) {
      bytes->clear();
      return Failed(::GetLastError(), error);
    }
    if (got == 0) break;
    bytes->append(buffer, got);
    if (bytes->size() > kMaxFileSize) {
      bytes->clear();
      return Failed(0, error);
    }
  }
  return ReadStatus::kOk;
}

FileError ReplaceWithContents(const std::u16string& path, std::string_view bytes,
                              const BackupByRename* backup) {
  const std::u16string target = LinkTarget(path);
  const DWORD attributes = ::GetFileAttributesW(WidePtr(target));
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return {FileErrorKind::kNotAFile, ERROR_DIRECTORY};
  }
  if (exists && (attributes & FILE_ATTRIBUTE_READONLY)) {
    return {FileErrorKind::kReadOnly, ERROR_ACCESS_DENIED};
  }
  const std::u16string temp = TemporaryName(target, ::GetCurrentProcessId());
  FileHandle file(::CreateFileW(WidePtr(temp), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return Classify(::GetLastError());
  DWORD code = ERROR_SUCCESS;
  if (!WriteAll(file.get(), bytes) || !::FlushFileBuffers(file.get())) code = ::GetLastError();
  if (!file.Close() && code == ERROR_SUCCESS) code = ::GetLastError();
  if (code != ERROR_SUCCESS) {
    ::DeleteFileW(WidePtr(temp));
    return Classify(code);
  }
  if (exists) {
    // The new file keeps the old one's hidden and system marks.
    constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
    if (attributes & kKept) ::SetFileAttributesW(WidePtr(temp), attributes & kKept);
    if (backup) {
      if (!Rename(target, backup->path)) {
        code = ::GetLastError();
        ::DeleteFileW(WidePtr(temp));
        const FileError error = Classify(code);
        const bool plain =
            error.kind == FileErrorKind::kReadOnlyMedium || error.kind == FileErrorKind::kLocked;
        return {plain ? error.kind : FileErrorKind::kBackupFailed, code};
      }
      if (!SameBytes(backup->path, backup->expected)) {
        // Put the old file back as it was; the save has failed.
        Rename(backup->path, target);
        ::DeleteFileW(WidePtr(temp));
        return {FileErrorKind::kBackupFailed, 0};
      }
    }
  }
  // One rename: the file is either the old one or the new one, whole.
  if (!Rename(temp, target)) {
    code = ::GetLastError();
    ::DeleteFileW(WidePtr(temp));
    if (exists && backup) Rename(backup->path, target);
    return Classify(code);
  }
  return {};
}

std::unique_ptr<FileUpdateLock> FileUpdateLock::Acquire(const std::u16string& path,
                                                        unsigned wait_ms, FileError* error) {
  const std::u16string lock_path = LockPath(path);
  const DWORD start = ::GetTickCount();
  for (;;) {
    // No sharing at all: a second holder, in this process or another, is refused until the
    // handle is closed (by the system too, when the process dies).
    HANDLE handle = ::CreateFileW(WidePtr(lock_path), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      return std::unique_ptr<FileUpdateLock>(
          new FileUpdateLock(reinterpret_cast<std::intptr_t>(handle)));
    }
    const DWORD code = ::GetLastError();
    if (!IsSharingViolation(code)) {
      if (error) *error = Classify(code);
      return nullptr;
    }
    if (::GetTickCount() - start >= wait_ms) {
      if (error) *error = {FileErrorKind::kLockTimeout, 0};
      return nullptr;
    }
    ::Sleep(10);
  }
}

FileUpdateLock::~FileUpdateLock() { ::CloseHandle(reinterpret_cast<HANDLE>(handle_)); }

void RemoveStaleTemporaryFiles(const std::u16string& path) {
  const std::u16string target = LinkTarget(path);
  const size_t slash = target.find_last_of(u"\\/");
  const std::u16string folder = slash == std::u16string::npos ? u"" : target.substr(0, slash + 1);
  const std::u16string prefix = target.substr(folder.size()) + u".~";
  WIN32_FIND_DATAW found{};
  HANDLE search = ::FindFirstFileW(WidePtr(folder + prefix + u"*.tmp"), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::u16string name(reinterpret_cast<const char16_t*>(found.cFileName));
    const std::optional<std::uint32_t> owner = TemporaryFileOwner(name, prefix);
    if (owner && *owner != ::GetCurrentProcessId() && !ProcessRuns(*owner)) {
      ::DeleteFileW(WidePtr(folder + name));
    }
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
}

std::u16string DecodeAnsi(std::string_view bytes) {
  // MultiByteToWideChar rejects a length of zero, so empty input is answered here.
  if (bytes.empty()) return {};
  const int size = static_cast<int>(bytes.size());
  // The first call only measures. As the size is passed explicitly, the result counts no
  // terminating null.
  const int length = ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, nullptr, 0);
  if (length <= 0) return {};
  std::u16string text(static_cast<size_t>(length), u'\0');
  ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, reinterpret_cast<wchar_t*>(text.data()),
                        length);
  return text;
}

std::optional<std::string> EncodeAnsi(std::u16string_view text) {
  // Without this, the zero length reported for empty text would be taken for a failure below.
  if (text.empty()) return std::string();
  const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
  const int size = static_cast<int>(text.size());
  const int length = ::WideCharToMultiByte(CP_ACP, 0, wide, size, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return std::nullopt;
  std::string bytes(static_cast<size_t>(length), '\0');
  ::WideCharToMultiByte(CP_ACP, 0, wide, size, bytes.data(), length, nullptr, nullptr);
  // Characters outside the code page come out as substitutes; only an exact round trip counts.
  if (DecodeAnsi(bytes) != text) return std::nullopt;
  return bytes;
}

bool RemoveFile(const std::u16string& path) {
  if (::DeleteFileW(WidePtr(path))) return true;
  const DWORD error = ::GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

}  // namespace nomiku::platform_file

// File access for Windows: wide paths, the system's ANSI code page.
#include <windows.h>

#include "common/settings/platform_file.h"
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

}  // namespace

ReadStatus ReadWholeFile(const std::u16string& path, std::string* bytes) {
  bytes->clear();
  // Sharing both read and write lets the open succeed while another program has the file open for
  // writing.
  FileHandle file(::CreateFileW(WidePtr(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) {
    const DWORD error = ::GetLastError();
    return (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) ? ReadStatus::kMissing
                                                                            : ReadStatus::kFailed;
  }
  char buffer[65536];
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr)) {
      bytes->clear();
      return ReadStatus::kFailed;
    }
    // A successful read of zero bytes is the end of the file; failures were handled above.
    if (got == 0) break;
    bytes->append(buffer, got);
    if (bytes->size() > kMaxFileSize) {
      bytes->clear();
      return ReadStatus::kFailed;
    }
  }
  return ReadStatus::kOk;
}

bool ReplaceWithContents(const std::u16string& path, std::string_view bytes) {
  // With process id 1234, "a.ini" is first written as "a.ini.~1234.tmp". The id keeps two
  // processes from writing the same temporary file, and the shared folder keeps the later swap on
  // one volume.
  const std::u16string temp =
      path + u".~" + FromUtf8(std::to_string(::GetCurrentProcessId())) + u".tmp";
  // CREATE_ALWAYS overwrites a leftover of the same name, and share mode 0 keeps others out while
  // it is being written.
  FileHandle file(::CreateFileW(WidePtr(temp), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return false;
  const bool written = WriteAll(file.get(), bytes) && ::FlushFileBuffers(file.get());
  // The handle must be closed before the swap below, because it was opened without any sharing.
  if (!file.Close() || !written) {
    ::DeleteFileW(WidePtr(temp));
    return false;
  }
  // ReplaceFileW keeps the old file's attributes and security; it needs an existing target.
  const bool exists = ::GetFileAttributesW(WidePtr(path)) != INVALID_FILE_ATTRIBUTES;
  if (exists && ::ReplaceFileW(WidePtr(path), WidePtr(temp), nullptr,
                               REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
    return true;
  }
  // Reached when there is no target yet or ReplaceFileW failed; a plain move then puts the new
  // contents in place.
  if (::MoveFileExW(WidePtr(temp), WidePtr(path),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return true;
  }
  ::DeleteFileW(WidePtr(temp));
  return false;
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

}  // namespace nomiku::platform_file

/*
 * Reads a file through one handle kept open for the object's life. The size is taken once at
 * opening, and later reads are checked against it.
 */
#include "update/file_byte_source.h"

#include <windows.h>

#include "common/text/wide_text.h"

namespace nomiku {

FileByteSource::FileByteSource(const std::u16string& path)
    : file_(::CreateFileW(WidePtr(path), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr)) {
  LARGE_INTEGER size = {};
  // If the size cannot be had, it stays 0 and Read refuses a request for one or more bytes.
  if (IsOpen() && ::GetFileSizeEx(file_.get(), &size)) size_ = static_cast<uint64_t>(size.QuadPart);
}

bool FileByteSource::IsOpen() const { return file_.get() != INVALID_HANDLE_VALUE && file_; }

bool FileByteSource::Read(uint64_t offset, void* buffer, size_t size) const {
  if (!IsOpen() || offset > size_ || size > size_ - offset) return false;
  auto* bytes = static_cast<char*>(buffer);
  while (size > 0) {
    // The position travels with each call, so a read does not depend on where an earlier one
    // ended.
    OVERLAPPED at = {};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    const DWORD chunk = size > (1u << 20) ? (1u << 20) : static_cast<DWORD>(size);
    DWORD read = 0;
    // A short read just continues the loop; zero bytes means the file ended early and would
    // otherwise loop forever.
    if (!::ReadFile(file_.get(), bytes, chunk, &read, &at) || read == 0) return false;
    bytes += read;
    offset += read;
    size -= read;
  }
  return true;
}

bool ReadSmallFile(const std::u16string& path, uint32_t limit, std::string* bytes) {
  const FileByteSource file(path);
  // The limit is tested before memory is reserved for the contents.
  if (!file.IsOpen() || file.Size() > limit) return false;
  bytes->assign(static_cast<size_t>(file.Size()), '\0');
  return file.Read(0, bytes->data(), bytes->size());
}

}  // namespace nomiku

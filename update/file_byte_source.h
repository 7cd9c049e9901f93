// A ByteSource over a file on disk or on a share.
#ifndef NOMIKU_UPDATE_FILE_BYTE_SOURCE_H_
#define NOMIKU_UPDATE_FILE_BYTE_SOURCE_H_

#include <string>

#include "common/rtl/unique_handle.h"
#include "update/byte_source.h"

namespace nomiku {

class FileByteSource : public ByteSource {
 public:
  // Opens `path` for reading (others may read it too); IsOpen() tells whether that worked.
  explicit FileByteSource(const std::u16string& path);
  bool IsOpen() const;
  uint64_t Size() const override { return size_; }
  bool Read(uint64_t offset, void* buffer, size_t size) const override;

 private:
  UniqueHandle file_;
  uint64_t size_ = 0;
};

// The whole of a small file (at most `limit` bytes); false when it cannot be read or is larger.
bool ReadSmallFile(const std::u16string& path, uint32_t limit, std::string* bytes);

}  // namespace nomiku

#endif  // NOMIKU_UPDATE_FILE_BYTE_SOURCE_H_

// Reading a file's bytes in pieces, so that checks of large files need little memory.
#ifndef NOMIKU_UPDATE_BYTE_SOURCE_H_
#define NOMIKU_UPDATE_BYTE_SOURCE_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace nomiku {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual uint64_t Size() const = 0;
  // Reads `size` bytes at `offset` into `buffer`; false when they cannot all be read.
  virtual bool Read(uint64_t offset, void* buffer, size_t size) const = 0;
};

// A ByteSource over bytes in memory.
class MemoryByteSource : public ByteSource {
 public:
  explicit MemoryByteSource(std::string bytes) : bytes_(std::move(bytes)) {}
  uint64_t Size() const override { return bytes_.size(); }
  bool Read(uint64_t offset, void* buffer, size_t size) const override;

 private:
  std::string bytes_;
};

// Whether both sources hold the same bytes; false also when one cannot be read.
bool SameBytes(const ByteSource& a, const ByteSource& b);

}  // namespace nomiku

#endif  // NOMIKU_UPDATE_BYTE_SOURCE_H_

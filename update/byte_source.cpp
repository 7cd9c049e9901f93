/*
 * Bounds-checked reads from memory, and a comparison of two sources that holds one 64 KiB chunk of
 * each at a time.
 */
#include "update/byte_source.h"

#include <cstring>
#include <vector>

namespace nomiku {

bool MemoryByteSource::Read(uint64_t offset, void* buffer, size_t size) const {
  // Subtracting after the offset check avoids overflow in offset + size: with 10 bytes, offset 8
  // and size 3, 3 > 2 fails.
  if (offset > bytes_.size() || size > bytes_.size() - offset) return false;
  if (size != 0) std::memcpy(buffer, bytes_.data() + offset, size);
  return true;
}

bool SameBytes(const ByteSource& a, const ByteSource& b) {
  const uint64_t size = a.Size();
  if (size != b.Size()) return false;
  constexpr size_t kChunk = 64 * 1024;
  std::vector<char> left(kChunk);
  std::vector<char> right(kChunk);
  for (uint64_t offset = 0; offset < size; offset += kChunk) {
    const size_t count = static_cast<size_t>(size - offset < kChunk ? size - offset : kChunk);
    if (!a.Read(offset, left.data(), count) || !b.Read(offset, right.data(), count) ||
        std::memcmp(left.data(), right.data(), count) != 0) {
      return false;
    }
  }
  return true;
}

}  // namespace nomiku

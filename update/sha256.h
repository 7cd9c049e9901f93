// SHA-256 of a file's bytes, as the release manifest on the update share lists it.
#ifndef NOMIKU_UPDATE_SHA256_H_
#define NOMIKU_UPDATE_SHA256_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "update/byte_source.h"

namespace nomiku {

class Sha256 {
 public:
  Sha256();
  void Update(const void* data, size_t size);
  // The digest as 64 lower-case hexadecimal digits; the object is used up.
  std::string HexDigest();

 private:
  void Block(const uint8_t* block);
  std::array<uint32_t, 8> state_;
  std::array<uint8_t, 64> buffer_;
  size_t buffered_ = 0;
  uint64_t length_ = 0;
};

// The digest of every byte of `source`, or "" when it cannot be read.
std::string Sha256Hex(const ByteSource& source);

}  // namespace nomiku

#endif  // NOMIKU_UPDATE_SHA256_H_

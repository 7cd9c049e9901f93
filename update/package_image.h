// What the update needs to know about a program or library file before it installs it.
#ifndef NOMIKU_UPDATE_PACKAGE_IMAGE_H_
#define NOMIKU_UPDATE_PACKAGE_IMAGE_H_

#include <array>
#include <cstdint>
#include <string>

#include "update/byte_source.h"

namespace nomiku {

// The facts of one executable image file.
struct ImageFacts {
  // The headers, the section table and every section's bytes lie within the file, and the
  // image size covers every section: the file is a whole image, not a cut or truncated one.
  bool complete = false;
  uint16_t machine = 0;  // the machine type of the file header
  bool isLibrary = false;
  // FILEVERSION of the version resource, highest part first; all 0 without one.
  std::array<uint16_t, 4> version = {0, 0, 0, 0};
  bool hasVersion = false;
};

// Reads the facts of `file`. `exportName` (may be empty) is looked up among the exported names;
// `*hasExport` tells whether it is there.
ImageFacts ReadImageFacts(const ByteSource& file, const std::string& exportName, bool* hasExport);

// "a.b.c.d".
std::u16string VersionText(const std::array<uint16_t, 4>& version);

}  // namespace nomiku

#endif  // NOMIKU_UPDATE_PACKAGE_IMAGE_H_

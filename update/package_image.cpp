/*
 * Reads what the update needs from a PE image by parsing its bytes, without loading it as a
 * module. ReadImageFacts runs Image::Load first, which checks the headers and section table and
 * keeps the directories and sections; the version and export lookups then use that state to turn
 * image addresses into file offsets. File reads go through ReadBytes, which bounds them by the
 * file's size and a fixed limit. A missing version or export does not make the image incomplete.
 */
#include "update/package_image.h"

#include <string>
#include <vector>

namespace nomiku {
namespace {

constexpr uint32_t kMaxSections = 96;
constexpr uint16_t kOptionalMagic32 = 0x10B;
constexpr uint16_t kOptionalMagic64 = 0x20B;
constexpr uint16_t kLibraryFlag = 0x2000;  // IMAGE_FILE_DLL
constexpr uint32_t kVersionResourceType = 16;
constexpr uint32_t kFixedInfoSignature = 0xFEEF04BD;
// Upper limit for the parts of a file read whole (export and resource tables).
constexpr uint32_t kMaxTableBytes = 16u << 20;

uint16_t Le16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) |
                               (static_cast<uint8_t>(b[at + 1]) << 8));
}
uint32_t Le32(const std::string& b, size_t at) {
  return uint32_t{Le16(b, at)} | (uint32_t{Le16(b, at + 2)} << 16);
}

bool ReadBytes(const ByteSource& file, uint64_t offset, uint64_t size, std::string* out) {
  // The offset is tested before it is subtracted, so the difference cannot wrap: in a 100-byte
  // file, offset 90 leaves 10 bytes and a size of 20 fails.
  if (size > kMaxTableBytes || offset > file.Size() || size > file.Size() - offset) return false;
  out->assign(static_cast<size_t>(size), '\0');
  return size == 0 || file.Read(offset, out->data(), out->size());
}

struct Section {
  uint32_t virtualAddress;
  uint32_t virtualSize;
  uint32_t rawOffset;
  uint32_t rawSize;
};

// The layout read from the headers.
class Image {
 public:
  // Must succeed before the other methods are used. It appends to `sections_`, so it runs once per
  // object.
  bool Load(const ByteSource& file, ImageFacts* facts) {
    file_ = &file;
    std::string dos;
    if (!ReadBytes(file, 0, 64, &dos) || dos[0] != 'M' || dos[1] != 'Z') return false;
    const uint32_t peOffset = Le32(dos, 0x3C);
    std::string head;
    if (!ReadBytes(file, peOffset, 24, &head) ||
        head.compare(0, 4, std::string("PE\0\0", 4)) != 0) {
      return false;
    }
    facts->machine = Le16(head, 4);
    const uint16_t sectionCount = Le16(head, 6);
    const uint16_t optionalSize = Le16(head, 20);
    facts->isLibrary = (Le16(head, 22) & kLibraryFlag) != 0;
    if (sectionCount == 0 || sectionCount > kMaxSections) return false;
    std::string optional;
    if (optionalSize < 2 || !ReadBytes(file, peOffset + 24, optionalSize, &optional)) return false;
    const uint16_t magic = Le16(optional, 0);
    // The 64-bit header widens four stack and heap sizes from 4 to 8 bytes, which moves the
    // directory count from 92 to 108. The image and header sizes stay at 56 and 60 in both.
    size_t directoryCountAt;
    if (magic == kOptionalMagic32) {
      directoryCountAt = 92;
    } else if (magic == kOptionalMagic64) {
      directoryCountAt = 108;
    } else {
      return false;
    }
    if (optional.size() < directoryCountAt + 4) return false;
    const uint32_t sizeOfImage = Le32(optional, 56);
    const uint32_t sizeOfHeaders = Le32(optional, 60);
    const uint32_t directoryCount = Le32(optional, directoryCountAt);
    // Entries the file does not declare stay zero, which Directory() reports as absent.
    for (uint32_t i = 0; i < directoryCount && i < 16; ++i) {
      const size_t at = directoryCountAt + 4 + 8 * i;
      if (optional.size() < at + 8) return false;
      directories_[i][0] = Le32(optional, at);
      directories_[i][1] = Le32(optional, at + 4);
    }
    const uint64_t tableOffset = uint64_t{peOffset} + 24 + optionalSize;
    std::string table;
    if (!ReadBytes(file, tableOffset, uint64_t{sectionCount} * 40, &table)) return false;
    if (sizeOfHeaders < tableOffset + table.size() || sizeOfHeaders > file.Size()) return false;
    for (uint16_t i = 0; i < sectionCount; ++i) {
      const size_t at = size_t{i} * 40;
      Section section{Le32(table, at + 12), Le32(table, at + 8), Le32(table, at + 20),
                      Le32(table, at + 16)};
      // A section without raw data takes no bytes of the file, so its offset is not checked.
      if (section.rawSize != 0 && uint64_t{section.rawOffset} + section.rawSize > file.Size()) {
        return false;  // cut off
      }
      // Either size can be the larger: raw data is padded, and memory past it is zero-filled.
      // Virtual size 0x1234 and raw size 0x1400 at address 0x3000 need an image of at least 0x4400
      // bytes.
      const uint32_t extent =
          section.virtualSize > section.rawSize ? section.virtualSize : section.rawSize;
      if (uint64_t{section.virtualAddress} + extent > sizeOfImage) return false;
      sections_.push_back(section);
    }
    // The security directory holds a file offset, not an address.
    if (directories_[4][1] != 0 &&
        uint64_t{directories_[4][0]} + directories_[4][1] > file.Size()) {
      return false;
    }
    return true;
  }

  // The bytes of the image at `address`, `size` long, read from the file.
  bool ReadAt(uint32_t address, uint32_t size, std::string* out) const {
    for (const Section& section : sections_) {
      // Only the part of a section backed by file bytes counts. With a section at 0x2000 and raw
      // offset 0x600, address 0x2010 reads from 0x610; a range that runs past the raw data fails.
      if (address >= section.virtualAddress &&
          uint64_t{address} + size <= uint64_t{section.virtualAddress} + section.rawSize) {
        return ReadBytes(*file_, uint64_t{section.rawOffset} + (address - section.virtualAddress),
                         size, out);
      }
    }
    return false;
  }
  // The whole data directory `index`, or false when it is absent or unreadable.
  bool Directory(int index, std::string* out, uint32_t* address) const {
    *address = directories_[index][0];
    return directories_[index][1] != 0 && ReadAt(*address, directories_[index][1], out);
  }
  // The bytes from `address` to the end of the section that holds it.
  bool ReadToSectionEnd(uint32_t address, std::string* out) const {
    for (const Section& section : sections_) {
      if (address >= section.virtualAddress &&
          address < uint64_t{section.virtualAddress} + section.rawSize) {
        return ReadAt(address, section.virtualAddress + section.rawSize - address, out);
      }
    }
    return false;
  }

 private:
  // Not owned: the source must outlive this object's use, as reads go on after Load.
  const ByteSource* file_ = nullptr;
  uint32_t directories_[16][2] = {};
  std::vector<Section> sections_;
};

bool HasExport(const Image& image, const std::string& name) {
  std::string exports;
  uint32_t base = 0;
  if (!image.Directory(0, &exports, &base) || exports.size() < 40) return false;
  const uint32_t nameCount = Le32(exports, 24);
  const uint32_t namesAddress = Le32(exports, 32);
  std::string names;
  // The count is limited before it is multiplied: 0x40000001 * 4 would wrap to 4 in 32 bits and
  // read far too small a table.
  if (nameCount > kMaxTableBytes / 4 || !image.ReadAt(namesAddress, nameCount * 4, &names)) {
    return false;
  }
  for (uint32_t i = 0; i < nameCount; ++i) {
    std::string text;
    if (!image.ReadToSectionEnd(Le32(names, i * 4), &text)) continue;
    // The match must be whole and end in a zero byte inside the section, so "VexalEvalW2" does not
    // count as "VexalEvalW", nor does a name cut off by the section's end.
    if (text.compare(0, text.find('\0'), name) == 0 && text.size() > name.size() &&
        text[name.size()] == '\0') {
      return true;
    }
  }
  return false;
}

// The first entry below a resource directory at `offset` whose id is `id` (any entry when `id`
// is negative): the entry's offset field, or false.
bool ResourceEntry(const std::string& rsrc, uint32_t offset, long id, uint32_t* target) {
  if (rsrc.size() < offset + 16) return false;
  const uint32_t count = uint32_t{Le16(rsrc, offset + 12)} + Le16(rsrc, offset + 14);
  for (uint32_t i = 0; i < count; ++i) {
    // Entries of 8 bytes follow a 16-byte header: entry 2 of a directory at 0x20 is at 0x20 + 16 +
    // 16 = 0x40.
    const size_t at = offset + 16 + 8 * size_t{i};
    if (rsrc.size() < at + 8) return false;
    const uint32_t entryName = Le32(rsrc, at);
    if (id < 0 || ((entryName & 0x80000000u) == 0 && entryName == static_cast<uint32_t>(id))) {
      *target = Le32(rsrc, at + 4);
      return true;
    }
  }
  return false;
}

bool ReadVersion(const Image& image, ImageFacts* facts) {
  std::string rsrc;
  uint32_t base = 0;
  if (!image.Directory(2, &rsrc, &base)) return false;
  uint32_t entry = 0;
  // The tree has three levels: type, name, language. The high bit marks an offset to a further
  // directory, so it must be set on the first two and clear on the last; 0x80000018 leads to the
  // directory at 0x18. The first name and language found are taken.
  if (!ResourceEntry(rsrc, 0, kVersionResourceType, &entry) || (entry & 0x80000000u) == 0) {
    return false;
  }
  uint32_t name = 0;
  if (!ResourceEntry(rsrc, entry & 0x7FFFFFFFu, -1, &name) || (name & 0x80000000u) == 0) {
    return false;
  }
  uint32_t language = 0;
  if (!ResourceEntry(rsrc, name & 0x7FFFFFFFu, -1, &language) || (language & 0x80000000u) != 0 ||
      rsrc.size() < language + 8) {
    return false;
  }
  std::string data;
  // The data entry holds an image address, unlike the offsets inside the tree, so the read goes
  // through the sections.
  if (!image.ReadAt(Le32(rsrc, language), Le32(rsrc, language + 4), &data)) return false;
  // VS_VERSIONINFO: length, value length, type, L"VS_VERSION_INFO", padding to 4, then the
  // fixed information.
  const size_t fixed = (6 + 32 + 3) & ~size_t{3};
  // 6 + 32 bytes are 38, rounded up to 40; with the 52-byte fixed block the resource needs at
  // least 92 bytes.
  if (data.size() < fixed + 52 || Le32(data, fixed) != kFixedInfoSignature) return false;
  const uint32_t high = Le32(data, fixed + 8);
  const uint32_t low = Le32(data, fixed + 12);
  // Each half holds two parts: 0x00020001 and 0x0003000F give 2.1.3.15.
  facts->version = {static_cast<uint16_t>(high >> 16), static_cast<uint16_t>(high),
                    static_cast<uint16_t>(low >> 16), static_cast<uint16_t>(low)};
  return true;
}

}  // namespace

ImageFacts ReadImageFacts(const ByteSource& file, const std::string& exportName, bool* hasExport) {
  ImageFacts facts;
  *hasExport = false;
  Image image;
  // Machine and type may already be set when Load fails, so callers have to test `complete` before
  // they use them.
  if (!image.Load(file, &facts)) {
    facts.complete = false;
    return facts;
  }
  facts.complete = true;
  facts.hasVersion = ReadVersion(image, &facts);
  if (!exportName.empty()) *hasExport = HasExport(image, exportName);
  return facts;
}

std::u16string VersionText(const std::array<uint16_t, 4>& version) {
  std::u16string text;
  for (size_t i = 0; i < version.size(); ++i) {
    if (i != 0) text += u'.';
    for (const char digit : std::to_string(version[i])) text += static_cast<char16_t>(digit);
  }
  return text;
}

}  // namespace nomiku

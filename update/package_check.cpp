/*
 * Decides whether a copied package may be installed by checking it against its signed manifest,
 * the installed machine type and the installed version. ParseManifest turns the signed text into
 * entries, and FindEntry links them by name to the files at hand. CheckStagedPackage and
 * CopiesMatchSignedManifest both verify the signature first, then parse the text that check hands
 * back, not the raw manifest. Both compare sizes and digests and share one version rule; the
 * staged check also reads the images.
 */
#include "update/package_check.h"

#include <string>

#include "update/package_image.h"
#include "update/sha256.h"

namespace nomiku {
namespace {

constexpr char kManifestHeader[] = "Nomiku release manifest 2";
constexpr char kRollbackPrefix[] = "rollback-of ";

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

bool ParseDecimal(const std::string& text, uint64_t limit, uint64_t* value) {
  if (text.empty() || text.size() > 20) return false;
  uint64_t result = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    // Tested before the multiplication, so the result cannot overflow. With limit 65535 and result
    // 6553, digit 5 gives 65530 / 10 = 6553 and passes, while digit 6 gives 65529 / 10 = 6552 and
    // fails.
    if (result > (limit - digit) / 10) return false;
    result = result * 10 + digit;
  }
  *value = result;
  return true;
}

bool ParseVersion(const std::string& text, std::array<uint16_t, 4>* version) {
  size_t start = 0;
  for (size_t part = 0; part < 4; ++part) {
    // The last part runs to the end of the text, so a fifth number is refused: "1.2.3.4.5" ends in
    // the part "4.5", and ParseDecimal stops at the dot. `*version` may be partly written on
    // failure.
    const size_t end = part == 3 ? text.size() : text.find('.', start);
    if (end == std::string::npos) return false;
    uint64_t value = 0;
    if (!ParseDecimal(text.substr(start, end - start), 0xFFFF, &value)) return false;
    (*version)[part] = static_cast<uint16_t>(value);
    start = end + 1;
  }
  return true;
}

bool IsLowerHex(const std::string& text) {
  if (text.size() != 64) return false;
  for (const char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// ASCII texts only: a file name on the share is compared as the publisher wrote it.
std::u16string Widen(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// Spaces, separators and non-ASCII bytes are refused, which keeps a name to one path component and
// makes the byte-by-byte Widen correct.
bool IsPrintableName(const std::string& name) {
  if (name.empty()) return false;
  for (const char c : name) {
    if (static_cast<unsigned char>(c) <= ' ' || static_cast<unsigned char>(c) >= 0x7F || c == '/' ||
        c == '\\') {
      return false;
    }
  }
  return true;
}

const ManifestEntry* FindEntry(const Manifest& manifest, const std::u16string& name) {
  for (const ManifestEntry& entry : manifest.files) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

// Both package names must be listed even when only one of the files was staged. A staged file
// without an entry fails, while entries for files that were not staged are ignored.
bool MatchesManifest(const PackageFacts& facts, const Manifest& manifest) {
  if (FindEntry(manifest, facts.packageProgramName) == nullptr ||
      FindEntry(manifest, facts.packageLibraryName) == nullptr) {
    return false;
  }
  for (const StagedFile& file : facts.files) {
    const ManifestEntry* entry = FindEntry(manifest, file.shareName);
    if (entry == nullptr || entry->size != file.staged->Size() ||
        Sha256Hex(*file.staged) != entry->sha256) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::optional<Manifest> ParseManifest(const std::string& text) {
  // The closing newline shows that the last line is whole; a text cut off inside a line is
  // refused.
  if (text.size() > kMaxManifestBytes || text.empty() || text.back() != '\n') return std::nullopt;
  const std::vector<std::string> lines = SplitLines(text);
  if (lines.size() < 2 || lines[0] != kManifestHeader) return std::nullopt;
  Manifest manifest;
  if (lines[1].compare(0, 8, "version ") != 0 ||
      !ParseVersion(lines[1].substr(8), &manifest.version)) {
    return std::nullopt;
  }
  size_t firstFile = 2;
  const std::string rollback = kRollbackPrefix;
  // Recognised at this position only. Further down, the line would be read as a file line and
  // refused, as a well-formed one has a single space.
  if (lines.size() > 2 && lines[2].compare(0, rollback.size(), rollback) == 0) {
    std::array<uint16_t, 4> newer = {};
    if (!ParseVersion(lines[2].substr(rollback.size()), &newer)) return std::nullopt;
    manifest.rollbackOf = newer;
    firstFile = 3;
  }
  for (size_t i = firstFile; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const size_t first = line.find(' ');
    // A line is digest, size and name. After a 64-digit digest, a size of 1234 puts the spaces at
    // 64 and 69. A third space lands in the name, which IsPrintableName refuses.
    const size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
    if (second == std::string::npos) return std::nullopt;
    ManifestEntry entry;
    entry.sha256 = line.substr(0, first);
    const std::string name = line.substr(second + 1);
    if (!IsLowerHex(entry.sha256) ||
        !ParseDecimal(line.substr(first + 1, second - first - 1), UINT64_MAX, &entry.size) ||
        !IsPrintableName(name)) {
      return std::nullopt;
    }
    entry.name = Widen(name);
    // FindEntry returns the first match, so the size and digest of a repeated name would go
    // unused; the manifest is refused instead.
    if (FindEntry(manifest, entry.name) != nullptr) return std::nullopt;
    manifest.files.push_back(entry);
  }
  return manifest;
}

bool IsVersionAllowed(const std::array<uint16_t, 4>& package,
                      const std::array<uint16_t, 4>& installed,
                      const std::optional<std::array<uint16_t, 4>>& rollbackOf) {
  return package >= installed || (rollbackOf && *rollbackOf == installed);
}

PackageVerdict CheckStagedPackage(const PackageFacts& facts,
                                  std::array<uint16_t, 4>* programVersion) {
  // Nothing of the package counts before its manifest is known to come from the site.
  if (!facts.manifestText) return PackageVerdict::kNoManifest;
  std::string signedText;
  if (facts.manifestText->size() > kMaxManifestBytes ||
      !IsManifestSigned(*facts.manifestText, facts.verifier, &signedText)) {
    return PackageVerdict::kBadSignature;
  }
  const std::optional<Manifest> manifest = ParseManifest(signedText);
  if (!manifest || !MatchesManifest(facts, *manifest)) return PackageVerdict::kManifestMismatch;
  std::optional<std::array<uint16_t, 4>> program;
  std::optional<std::array<uint16_t, 4>> library;
  for (const StagedFile& file : facts.files) {
    if (file.role == StagedFile::kOther) continue;
    const bool isLibrary = file.role == StagedFile::kLibrary;
    bool hasExport = false;
    const ImageFacts image =
        ReadImageFacts(*file.staged, isLibrary ? kEvalExportName : "", &hasExport);
    if (!image.complete || !image.hasVersion || image.isLibrary != isLibrary) {
      return PackageVerdict::kNotWholeImage;
    }
    if (image.machine != facts.installedMachine) return PackageVerdict::kWrongMachine;
    if (isLibrary && !hasExport) return PackageVerdict::kNoEvalExport;
    (isLibrary ? library : program) = image.version;
  }
  if (!program) return PackageVerdict::kNotWholeImage;
  *programVersion = *program;
  // Without a staged library the program runs with this one, so its version has to match too.
  // `hasVersion` is set only after the headers loaded, so `complete` needs no test.
  if (!library && facts.installedLibrary != nullptr) {
    bool hasExport = false;
    const ImageFacts image = ReadImageFacts(*facts.installedLibrary, "", &hasExport);
    if (image.hasVersion) library = image.version;
  }
  if (!library || *library != *program) return PackageVerdict::kVersionMismatch;
  // Ties the signed version to the one in the program's own resource; CopiesMatchSignedManifest
  // goes by the manifest's version alone and reads no images.
  if (manifest->version != *program) return PackageVerdict::kManifestMismatch;
  if (!IsVersionAllowed(*program, facts.installedVersion, manifest->rollbackOf)) {
    return PackageVerdict::kDowngrade;
  }
  for (const StagedFile& file : facts.files) {
    if (file.installed == nullptr || !SameBytes(*file.staged, *file.installed)) {
      return PackageVerdict::kInstall;
    }
  }
  return PackageVerdict::kNothingChanges;
}

bool CopiesMatchSignedManifest(const std::string& manifestText, const SignatureVerifier& verifier,
                               const std::array<uint16_t, 4>& installedVersion,
                               const std::vector<CopyToVerify>& copies) {
  std::string signedText;
  if (manifestText.size() > kMaxManifestBytes ||
      !IsManifestSigned(manifestText, verifier, &signedText)) {
    return false;
  }
  const std::optional<Manifest> manifest = ParseManifest(signedText);
  // An empty list is refused because the loop below would otherwise accept it without comparing
  // anything.
  if (!manifest || copies.empty() ||
      !IsVersionAllowed(manifest->version, installedVersion, manifest->rollbackOf)) {
    return false;
  }
  for (const CopyToVerify& copy : copies) {
    const ManifestEntry* entry = FindEntry(*manifest, copy.shareName);
    if (copy.bytes == nullptr || entry == nullptr || entry->size != copy.bytes->Size() ||
        Sha256Hex(*copy.bytes) != entry->sha256) {
      return false;
    }
  }
  return true;
}

}  // namespace nomiku

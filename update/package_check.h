// The checks a staged package passes before the update script is written.
#ifndef NOMIKU_UPDATE_PACKAGE_CHECK_H_
#define NOMIKU_UPDATE_PACKAGE_CHECK_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "update/byte_source.h"

namespace nomiku {

inline constexpr char16_t kManifestFileName[] = u"Nomiku.manifest";
inline constexpr uint32_t kMaxManifestBytes = 64 * 1024;
inline constexpr char kEvalExportName[] = "VexalEvalW";

// One file of the release manifest the publisher writes beside the package.
struct ManifestEntry {
  std::string sha256;  // 64 lower-case hexadecimal digits
  uint64_t size = 0;
  std::u16string name;  // the file's name on the share
};
struct Manifest {
  std::array<uint16_t, 4> version = {0, 0, 0, 0};
  std::vector<ManifestEntry> files;
};
// Reads a manifest ("Nomiku release manifest 1", a "version" line, one line per file; LF or
// CR LF). Nothing when it is malformed in any way.
std::optional<Manifest> ParseManifest(const std::string& text);

// One file copied from the package into the staging folder.
struct StagedFile {
  enum Role { kProgram, kLibrary, kOther };
  Role role = kOther;
  std::u16string shareName;               // its name in the package ("Nomiku.ex$")
  const ByteSource* staged = nullptr;     // the staged copy
  const ByteSource* installed = nullptr;  // the file it replaces; null when there is none
};

enum class PackageVerdict {
  kInstall,
  kNotWholeImage,     // a program or library that is not a complete image
  kWrongMachine,      // built for another machine than the installed program
  kNoEvalExport,      // a library without the evaluation export
  kVersionMismatch,   // program and library of different versions
  kManifestMismatch,  // the manifest is malformed, or a file differs from it
  kNothingChanges,    // every staged file equals the installed one
};

// What the package holds, as the check needs it.
struct PackageFacts {
  std::vector<StagedFile> files;  // the program first
  uint16_t installedMachine = 0;  // machine type of the running program
  // The library the program will run with when the package's library is not installed.
  const ByteSource* installedLibrary = nullptr;
  // The manifest's text when the package folder holds one.
  std::optional<std::string> manifestText;
  std::u16string packageProgramName;  // "Nomiku.ex$" or "Nomiku.exe"
  std::u16string packageLibraryName;  // "Vexal.dll"
};

// Checks the staged files. `*programVersion` receives the staged program's version.
PackageVerdict CheckStagedPackage(const PackageFacts& facts,
                                  std::array<uint16_t, 4>* programVersion);

}  // namespace nomiku

#endif  // NOMIKU_UPDATE_PACKAGE_CHECK_H_

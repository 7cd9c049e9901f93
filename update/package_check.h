// The checks a staged package passes before the update script is written.
#ifndef NOMIKU_UPDATE_PACKAGE_CHECK_H_
#define NOMIKU_UPDATE_PACKAGE_CHECK_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/product_names_text.h"
#include "update/byte_source.h"
#include "update/manifest_signature.h"

namespace nomiku {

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
  // The release is the rollback of this newer release: it may replace it.
  std::optional<std::array<uint16_t, 4>> rollbackOf;
  std::vector<ManifestEntry> files;
};
// Reads the signed part of a manifest ("Nomiku release manifest 2", a "version" line, an
// optional "rollback-of" line, one line per file; LF or CR LF). Nothing when it is malformed in
// any way.
std::optional<Manifest> ParseManifest(const std::string& text);

// Whether a release of `package` may replace the installed `installed`: not when it is older,
// unless its manifest marks it as the rollback of exactly the installed version.
bool IsVersionAllowed(const std::array<uint16_t, 4>& package,
                      const std::array<uint16_t, 4>& installed,
                      const std::optional<std::array<uint16_t, 4>>& rollbackOf);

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
  kNoManifest,        // the package folder holds no manifest
  kBadSignature,      // the manifest carries no valid signature of the site's key
  kNotWholeImage,     // a program or library that is not a complete image
  kWrongMachine,      // built for another machine than the installed program
  kNoEvalExport,      // a library without the evaluation export
  kVersionMismatch,   // program and library of different versions
  kManifestMismatch,  // the manifest is malformed, or a file differs from it
  kDowngrade,         // older than the installed program, and not its rollback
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
  // Checks the manifest's signature with the site's public key.
  SignatureVerifier verifier;
  // The running program's version (all 0 when it carries none).
  std::array<uint16_t, 4> installedVersion = {0, 0, 0, 0};
  std::u16string packageProgramName;  // "Nomiku.ex$" or "Nomiku.exe"
  std::u16string packageLibraryName;  // "Vexal.dll"
};

// Checks the staged files: first the manifest's signature, then every staged file against the
// signed manifest, then the images and the versions. `*programVersion` receives the staged
// program's version.
PackageVerdict CheckStagedPackage(const PackageFacts& facts,
                                  std::array<uint16_t, 4>* programVersion);

// One copy the replacement script made beside an installed file, under its name in the package.
struct CopyToVerify {
  std::u16string shareName;
  const ByteSource* bytes = nullptr;
};
// The replacement script's check of its copies beside the installed files, made by the installed
// program before they replace anything: the manifest (copied there too) carries the site's
// signature, every copy is listed in it with its size and digest, the program and the library
// among them, and the release may replace the installed version.
bool CopiesMatchSignedManifest(const std::string& manifestText, const SignatureVerifier& verifier,
                               const std::array<uint16_t, 4>& installedVersion,
                               const std::vector<CopyToVerify>& copies);

}  // namespace nomiku

#endif  // NOMIKU_UPDATE_PACKAGE_CHECK_H_

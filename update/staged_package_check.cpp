#include "update/staged_package_check.h"

#include <memory>

#include "common/product_names_text.h"
#include "common/rtl/path_text.h"
#include "update/file_byte_source.h"
#include "update/package_image.h"
#include "update/system_signature.h"

namespace nomiku {
namespace {

// The machine type and version of the running program's file.
ImageFacts InstalledProgram(const std::u16string& exePath) {
  const FileByteSource file(exePath);
  bool hasExport = false;
  return ReadImageFacts(file, "", &hasExport);
}

}  // namespace

std::optional<PackageVerdict> CheckStagedFiles(const std::vector<UpdateStep>& steps,
                                               const std::u16string& stagingFolder,
                                               const std::u16string& exePath,
                                               const std::u16string& localDll,
                                               const std::u16string& packageProgram,
                                               const PublicKeyPoint& siteKey,
                                               std::array<uint16_t, 4>* version) {
  PackageFacts facts;
  std::vector<std::unique_ptr<FileByteSource>> files;
  const auto open = [&files](const std::u16string& path) {
    files.push_back(std::make_unique<FileByteSource>(path));
    return files.back()->IsOpen() ? files.back().get() : nullptr;
  };
  for (const UpdateStep& step : steps) {
    if (step.kind != UpdateStep::kCopy) continue;
    StagedFile file;
    file.shareName = ExtractFileName(step.source);
    file.role = facts.files.empty()                  ? StagedFile::kProgram
                : file.shareName == kLibraryFileName ? StagedFile::kLibrary
                                                     : StagedFile::kOther;
    file.staged = open(stagingFolder + file.shareName);
    if (file.staged == nullptr) return std::nullopt;
    file.installed = step.targetExists ? open(step.target) : nullptr;
    facts.files.push_back(file);
  }
  const ImageFacts installed = InstalledProgram(exePath);
  facts.installedMachine = installed.machine;
  facts.installedVersion = installed.version;
  facts.installedLibrary = localDll.empty() ? nullptr : open(localDll);
  facts.packageProgramName = ExtractFileName(packageProgram);
  facts.packageLibraryName = kLibraryFileName;
  std::string manifest;
  if (!ReadSmallFile(stagingFolder + kManifestFileName, kMaxManifestBytes, &manifest)) {
    manifest.assign(kMaxManifestBytes + 1, '\0');  // too large: refused as malformed
  }
  facts.manifestText = manifest;
  facts.verifier = SystemSignatureVerifier(siteKey);
  return CheckStagedPackage(facts, version);
}

}  // namespace nomiku

/*
 * Answers a command-line request to check file copies with an exit code. The parameters name a
 * manifest and the copies; Verify opens them and hands them, with the built-in public key and this
 * program's own version, to the signed-manifest check. A missing, malformed or unreadable input
 * ends in refusal.
 */
#include "update/copy_verification.h"

#include <windows.h>

#include <shellapi.h>

#include <memory>
#include <string>
#include <vector>

#include "common/rtl/settings_file_path.h"
#include "common/rtl/system_function.h"
#include "common/text/wide_text.h"
#include "update/file_byte_source.h"
#include "update/package_check.h"
#include "update/package_image.h"
#include "update/system_signature.h"
#include "update/update_site.h"

namespace nomiku {
namespace {

// CommandLineToArgvW returns one block for the array and its strings, so a single LocalFree
// releases both.
struct ArgumentsRelease {
  void operator()(wchar_t** arguments) const { ::LocalFree(arguments); }
};

// The command line's parameters (without the program), or none when it cannot be split.
std::vector<std::u16string> Parameters() {
  static const auto split =
      SystemFunction<decltype(&::CommandLineToArgvW)>(L"shell32.dll", "CommandLineToArgvW");
  if (split == nullptr) return {};
  int count = 0;
  const std::unique_ptr<wchar_t*, ArgumentsRelease> arguments(split(::GetCommandLineW(), &count));
  std::vector<std::u16string> parameters;
  for (int i = 1; arguments && i < count; ++i) parameters.push_back(FromWide(arguments.get()[i]));
  return parameters;
}

bool Verify(const std::vector<std::u16string>& parameters) {
  PublicKeyPoint key = {};
  // The least request is three parameters: the option, the manifest and one copy.
  if (parameters.size() < 3 || !ParsePublicKeyPoint(BuiltInUpdateSource().publicKey, &key)) {
    return false;
  }
  std::string manifest;
  if (!ReadSmallFile(parameters[1], kMaxManifestBytes, &manifest)) return false;
  // Both the handles and the raw pointers in `copies` must last until the check returns. Holding
  // each source by unique_ptr keeps its address fixed while the vector grows.
  std::vector<std::unique_ptr<FileByteSource>> files;
  std::vector<CopyToVerify> copies;
  for (size_t i = 2; i < parameters.size(); ++i) {
    // The first bar divides the pair: "a.dll|C:\x\a.new" gives the name "a.dll" and the path
    // "C:\x\a.new".
    const size_t bar = parameters[i].find(kVerifyCopySeparator);
    if (bar == std::u16string::npos) return false;
    files.push_back(std::make_unique<FileByteSource>(parameters[i].substr(bar + 1)));
    if (!files.back()->IsOpen()) return false;
    copies.push_back({parameters[i].substr(0, bar), files.back().get()});
  }
  // The version the release replaces is this program's own.
  const FileByteSource self(GetProgramPath());
  bool hasExport = false;
  const ImageFacts installed = ReadImageFacts(self, "", &hasExport);
  return CopiesMatchSignedManifest(manifest, SystemSignatureVerifier(key), installed.version,
                                   copies);
}

}  // namespace

int RunRequestedCopyVerification() {
  const std::vector<std::u16string> parameters = Parameters();
  if (parameters.empty() || parameters[0] != kVerifyCopiesOption) return -1;
  // An exception also becomes kCopiesRefused, so the caller still gets a definite exit code.
  try {
    return Verify(parameters) ? kCopiesVerified : kCopiesRefused;
  } catch (...) {
    return kCopiesRefused;
  }
}

}  // namespace nomiku

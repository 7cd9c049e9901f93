// The check of the package copied into the staging folder, against the installed files and the
// site's signed manifest.
#ifndef NOMIKU_UPDATE_STAGED_PACKAGE_CHECK_H_
#define NOMIKU_UPDATE_STAGED_PACKAGE_CHECK_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "update/manifest_signature.h"
#include "update/package_check.h"
#include "update/update_script.h"

namespace nomiku {

// Checks the staged copies of the copy steps (the program's first) in `stagingFolder` (ends
// with "\") against the installed program `exePath`, its library `localDll` ("" when none was
// loaded) and the staged manifest signed with `siteKey`; `packageProgram` is the program's path
// on the share. The release's version goes to `version` when it is to be installed.
std::optional<PackageVerdict> CheckStagedFiles(const std::vector<UpdateStep>& steps,
                                               const std::u16string& stagingFolder,
                                               const std::u16string& exePath,
                                               const std::u16string& localDll,
                                               const std::u16string& packageProgram,
                                               const PublicKeyPoint& siteKey,
                                               std::array<uint16_t, 4>* version);

}  // namespace nomiku

#endif  // NOMIKU_UPDATE_STAGED_PACKAGE_CHECK_H_

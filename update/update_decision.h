// The decisions of the update check that depend only on texts and time stamps.
#ifndef NOMIKU_UPDATE_UPDATE_DECISION_H_
#define NOMIKU_UPDATE_UPDATE_DECISION_H_

#include <cstdint>
#include <string>

namespace nomiku {

// Packed-stamp margin by which a package file must be newer than the installed one.
inline constexpr int32_t kUpdateNewerMargin = 30;

// True when the first ":" of `path` is its second character (a drive-letter path).
bool IsDriveLetterPath(const std::u16string& path);
// Whether the package's library replaces the installed one. A package library without a stamp
// (0 or below) never does.
bool IsPackageLibraryNewer(int32_t packageStamp, int32_t installedStamp);
// Whether the package's program is newer than the running one.
bool IsPackageProgramNewer(int32_t packageStamp, int32_t installedStamp);
// Whether an installation needs elevation to be replaced. All texts are upper-cased already:
// the program's folder (no trailing backslash), the installed library's path, the two program
// files folders and the Windows folder. An empty folder never matches.
bool IsProtectedInstallation(const std::u16string& programFolder, const std::u16string& library,
                             const std::u16string& programFiles,
                             const std::u16string& programFilesX86,
                             const std::u16string& windowsFolder);
// The question asked before an elevated update.
std::u16string UpdateConfirmationText(const std::u16string& programFileName);

}  // namespace nomiku

#endif  // NOMIKU_UPDATE_UPDATE_DECISION_H_

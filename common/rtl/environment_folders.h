// Folders named by the environment, temporary file names, network drives and the user locale.
#ifndef NOMIKU_COMMON_RTL_ENVIRONMENT_FOLDERS_H_
#define NOMIKU_COMMON_RTL_ENVIRONMENT_FOLDERS_H_

#include <string>

namespace nomiku {

// Value of "TEMP" with a trailing "\" ("\" when unset).
std::u16string GetTempFolder();
// Value of "WINDIR" with a trailing "\" ("\" when unset).
std::u16string GetWindowsFolder();
// Temporary folder + prefix + tick count (8 hex digits) + random byte (2 hex digits, from the
// system's generator) + suffix. The file is not created: create it exclusively and take another
// name when one exists.
std::u16string MakeTempFileName(const std::u16string& prefix, const std::u16string& suffix);
// The UNC name ("\\server\share") the drive letter is mapped to, or "" for any other drive.
std::u16string GetNetworkDriveRemoteName(char16_t driveLetter);
// True when the primary language of the user's default locale is Japanese.
bool IsJapaneseUserLocale();

}  // namespace nomiku

#endif  // NOMIKU_COMMON_RTL_ENVIRONMENT_FOLDERS_H_

// Where the program's settings file lives: beside the program or under the user's roaming
// application-data folder.
#ifndef NOMIKU_COMMON_RTL_SETTINGS_FILE_PATH_H_
#define NOMIKU_COMMON_RTL_SETTINGS_FILE_PATH_H_

#include <string>

namespace nomiku {

// Full path of the running executable, with every "\.\" collapsed to "\".
std::u16string GetProgramPath();
// The settings file path to use (creates the per-user folder and brings an older copy along).
// `makerFolder` ends with "\" (for example "Morivane\"). Throws std::runtime_error when the
// maker's shared file exists but cannot be read.
std::u16string GetSettingsFilePath(bool perFolder, const std::u16string& makerFolder,
                                   bool sameDirDefault);
// Path of the maker's shared "_CommonSetting.ini".
std::u16string GetCommonSettingsPath(const std::u16string& makerFolder);
// True when a new file can be created in `folder`.
bool CanWriteInFolder(const std::u16string& folder);
// Moves or copies (overwriting) an existing `source` to `dest`; false when it does not exist.
bool CopyOrMoveFile(const std::u16string& source, const std::u16string& dest, bool move);

}  // namespace nomiku

#endif  // NOMIKU_COMMON_RTL_SETTINGS_FILE_PATH_H_

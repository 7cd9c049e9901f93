// Text rules for Windows paths ("\" separates folders, ":" ends a drive), usable on any platform.
#ifndef NOMIKU_COMMON_RTL_PATH_TEXT_H_
#define NOMIKU_COMMON_RTL_PATH_TEXT_H_

#include <string>
#include <vector>

namespace nomiku {

// Replaces the extension (from the last "." of the file-name part) with `ext`, or appends `ext`
// when the file name has no ".".
std::u16string ChangeFileExt(const std::u16string& path, const std::u16string& ext);
// The folder part including its trailing "\" (or ":"); empty for a bare file name.
std::u16string ExtractFilePath(const std::u16string& path);
// The folder part without a trailing "\", except for a drive root such as "C:\".
std::u16string ExtractFileDir(const std::u16string& path);
// The file-name part after the last "\" or ":".
std::u16string ExtractFileName(const std::u16string& path);
// `path` with a "\" appended when it does not already end with one.
std::u16string IncludeTrailingBackslash(const std::u16string& path);
// `folder` without the backslashes at its end, removed one by one while it is longer than
// `shortest` characters: 1 keeps a lone "\", 3 keeps a drive root such as "C:\".
std::u16string WithoutTrailingBackslash(std::u16string folder, size_t shortest);
// Every occurrence of `from` replaced by `to`, scanning left to right.
std::u16string ReplaceAll(std::u16string text, const std::u16string& from,
                          const std::u16string& to);
// True when `text` begins with the non-empty `prefix`.
bool StartsWithText(const std::u16string& text, const std::u16string& prefix);

// A module file name with every "\.\" collapsed to "\".
std::u16string CollapseCurrentFolderSegments(const std::u16string& path);
// A folder turned into one folder name: every ":" and "\" becomes "_".
std::u16string FolderKey(const std::u16string& folder);
// The maker folder up to its first "\" (all of it when it has none).
std::u16string FirstFolderComponent(const std::u16string& makerFolder);
// Where an older settings file of `fileName` may lie, nearest parent folder of
// appData + makerFolder first (makerFolder ends with "\").
std::vector<std::u16string> SettingsMigrationCandidates(const std::u16string& appData,
                                                        const std::u16string& makerFolder,
                                                        const std::u16string& fileName);

}  // namespace nomiku

#endif  // NOMIKU_COMMON_RTL_PATH_TEXT_H_

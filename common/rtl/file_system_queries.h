// Plain questions and changes of the file system used by several helpers.
#ifndef NOMIKU_COMMON_RTL_FILE_SYSTEM_QUERIES_H_
#define NOMIKU_COMMON_RTL_FILE_SYSTEM_QUERIES_H_

#include <string>

namespace nomiku {

// True when `path` names an existing file (not a folder).
bool FileExists(const std::u16string& path);
// True when `path` names an existing folder.
bool DirectoryExists(const std::u16string& path);
// Creates `folder` and every missing parent folder; true when the folder exists afterwards.
bool ForceDirectories(const std::u16string& folder);
// `path` made absolute against the current folder; `path` itself when that fails.
std::u16string ExpandFileName(const std::u16string& path);
// `path` with a leading drive letter rewritten to the UNC name of the share it is mapped to.
std::u16string ExpandUncFileName(const std::u16string& path);

}  // namespace nomiku

#endif  // NOMIKU_COMMON_RTL_FILE_SYSTEM_QUERIES_H_

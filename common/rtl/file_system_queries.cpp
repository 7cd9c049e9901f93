/*
 * Answers file system questions through Win32 calls and creates missing folders. A failed query
 * becomes a plain answer: no attributes means "does not exist", and a path that cannot be expanded
 * comes back as passed. Folder creation uses the existence check both to end its recursion and to
 * settle its result.
 */
#include "common/rtl/file_system_queries.h"

#include <windows.h>

#include <vector>

#include "common/rtl/environment_folders.h"
#include "common/rtl/path_text.h"
#include "common/text/wide_text.h"

namespace nomiku {

bool FileExists(const std::u16string& path) {
  const DWORD attributes = ::GetFileAttributesW(WidePtr(path));
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool DirectoryExists(const std::u16string& path) {
  const DWORD attributes = ::GetFileAttributesW(WidePtr(path));
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool ForceDirectories(const std::u16string& folder) {
  std::u16string path = folder;
  while (!path.empty() && path.back() == u'\\') path.pop_back();
  // An empty path, or one made only of backslashes, is empty by now and gives false.
  if (path.empty() || DirectoryExists(path)) return !path.empty();
  const std::u16string parent = ExtractFileDir(path);
  // Stop at a drive ("C:") or share root, which cannot be created.
  if (!parent.empty() && parent != path && parent.back() != u':' && parent != u"\\") {
    // The result can be ignored: if the parent is still missing, the creation below fails too.
    ForceDirectories(parent);
  }
  // Creation also fails when the folder has appeared in the meantime, so existence has the last
  // word.
  return ::CreateDirectoryW(WidePtr(path), nullptr) || DirectoryExists(path);
}

std::u16string ExpandFileName(const std::u16string& path) {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length = ::GetFullPathNameW(WidePtr(path), static_cast<DWORD>(buffer.size()),
                                            buffer.data(), nullptr);
    if (length == 0) return path;
    if (length < buffer.size()) return FromWide(buffer.data(), length);
    buffer.resize(length);
  }
}

std::u16string ExpandUncFileName(const std::u16string& path) {
  if (path.size() < 2 || path[1] != u':') return path;
  const std::u16string remote = GetNetworkDriveRemoteName(path[0]);
  if (remote.empty()) return path;
  return remote + path.substr(2);
}

}  // namespace nomiku

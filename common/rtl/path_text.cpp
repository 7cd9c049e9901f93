#include "common/rtl/path_text.h"

namespace nomiku {
namespace {

// Position of the last "\" or ":" or npos.
size_t LastDelimiter(const std::u16string& path) { return path.find_last_of(u"\\:"); }

}  // namespace

std::u16string ChangeFileExt(const std::u16string& path, const std::u16string& ext) {
  // Searching for the delimiters as well keeps a dot in a folder name from counting: "C:\a.b\c"
  // stops at the last "\", so `ext` is appended.
  const size_t dot = path.find_last_of(u".\\:");
  if (dot == std::u16string::npos || path[dot] != u'.') return path + ext;
  return path.substr(0, dot) + ext;
}

std::u16string ExtractFilePath(const std::u16string& path) {
  const size_t delimiter = LastDelimiter(path);
  if (delimiter == std::u16string::npos) return std::u16string();
  return path.substr(0, delimiter + 1);
}

std::u16string ExtractFileDir(const std::u16string& path) {
  const size_t delimiter = LastDelimiter(path);
  if (delimiter == std::u16string::npos) return std::u16string();
  size_t length = delimiter + 1;
  // The "\" is dropped only after an ordinary character: "C:\a\b" gives "C:\a", but "C:\a" gives
  // "C:\".
  if (delimiter > 0 && path[delimiter] == u'\\' && path[delimiter - 1] != u'\\' &&
      path[delimiter - 1] != u':') {
    length = delimiter;
  }
  return path.substr(0, length);
}

std::u16string ExtractFileName(const std::u16string& path) {
  const size_t delimiter = LastDelimiter(path);
  if (delimiter == std::u16string::npos) return path;
  return path.substr(delimiter + 1);
}

std::u16string IncludeTrailingBackslash(const std::u16string& path) {
  if (!path.empty() && path.back() == u'\\') return path;
  return path + u'\\';
}

std::u16string WithoutTrailingBackslash(std::u16string folder, size_t shortest) {
  while (folder.size() > shortest && folder.back() == u'\\') folder.pop_back();
  return folder;
}

std::u16string ReplaceAll(std::u16string text, const std::u16string& from,
                          const std::u16string& to) {
  // An empty pattern matches at every position, so the loop below would not end.
  if (from.empty()) return text;
  size_t pos = 0;
  while ((pos = text.find(from, pos)) != std::u16string::npos) {
    text.replace(pos, from.size(), to);
    // Stepping over the inserted text keeps a `to` that contains `from` from being replaced again.
    pos += to.size();
  }
  return text;
}

bool StartsWithText(const std::u16string& text, const std::u16string& prefix) {
  // Compares code units, so case matters.
  return !prefix.empty() && text.size() >= prefix.size() &&
         text.compare(0, prefix.size(), prefix) == 0;
}

std::u16string CollapseCurrentFolderSegments(const std::u16string& path) {
  return ReplaceAll(path, u"\\.\\", u"\\");
}

std::u16string FolderKey(const std::u16string& folder) {
  std::u16string key = folder;
  for (char16_t& c : key) {
    // "C:\Tools\App" becomes "C__Tools_App".
    if (c == u':' || c == u'\\') c = u'_';
  }
  return key;
}

std::u16string FirstFolderComponent(const std::u16string& makerFolder) {
  return makerFolder.substr(0, makerFolder.find(u'\\'));
}

std::vector<std::u16string> SettingsMigrationCandidates(const std::u16string& appData,
                                                        const std::u16string& makerFolder,
                                                        const std::u16string& fileName) {
  std::vector<std::u16string> candidates;
  // The trailing "\" goes first, so that each rfind cuts off one whole folder. "A\B\C\" yields
  // candidates in "A\B" and then "A"; a single-level "A\" yields none.
  std::u16string rest =
      makerFolder.empty() ? makerFolder : makerFolder.substr(0, makerFolder.size() - 1);
  for (;;) {
    const size_t backslash = rest.rfind(u'\\');
    if (backslash == std::u16string::npos) break;
    rest.resize(backslash);
    candidates.push_back(appData + rest + u"\\" + fileName);
  }
  return candidates;
}

}  // namespace nomiku

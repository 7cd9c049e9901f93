/*
 * Keeps the entered expressions, newest first, and merges them into the history file. Beside the
 * full list it tracks what was added since the last save and whether the list was cleared, so a
 * save lays just these changes over what the file holds at that moment. SaveHistoryMerged reloads,
 * merges and writes, and forgets the changes only once the write has succeeded. Texts that differ
 * only in letter case count as the same entry throughout.
 */
#include "app/core/expression_history.h"

#include <algorithm>

#include "common/settings/ignore_case.h"
#include "common/settings/mem_ini_file.h"
#include "common/settings/platform_file.h"

namespace nomiku {

namespace {

constexpr char16_t kSection[] = u"History";
constexpr char16_t kCountKey[] = u"Count";
constexpr std::u16string_view kSettingsExtension = u".ini";
constexpr char16_t kHistoryExtension[] = u".history.ini";

std::u16string IndexKey(size_t index) {
  const std::string digits = std::to_string(index);
  return std::u16string(digits.begin(), digits.end());
}

// Removes the entry equal to `text` without regard to case; its former index, or -1.
int RemoveEqual(std::vector<std::u16string>& list, std::u16string_view text) {
  const auto found = std::find_if(list.begin(), list.end(), [&](const std::u16string& item) {
    return EqualsIgnoringCase(item, text);
  });
  if (found == list.end()) return -1;
  const int index = static_cast<int>(found - list.begin());
  list.erase(found);
  return index;
}

}  // namespace

int ExpressionHistory::Add(std::u16string_view text) {
  const int former = RemoveEqual(entries_, text);
  entries_.insert(entries_.begin(), std::u16string(text));
  // The text moves to the front here too, so that it also comes first in the file. The index
  // returned is the one in `entries_`; 0 means the text was already on top.
  RemoveEqual(added_, text);
  added_.insert(added_.begin(), std::u16string(text));
  return former;
}

void ExpressionHistory::Clear() {
  entries_.clear();
  added_.clear();
  // With `added_` empty, only this flag tells a cleared history from an unchanged one. It holds
  // until ForgetChanges, so entries added after the clearing are saved without the old stored
  // ones.
  cleared_ = true;
}

void ExpressionHistory::Load(const std::vector<std::u16string>& stored) {
  for (const std::u16string& text : stored) {
    if (text.empty()) continue;
    const bool known = std::any_of(entries_.begin(), entries_.end(), [&](const std::u16string& e) {
      return EqualsIgnoringCase(e, text);
    });
    // Appending keeps the stored order. `added_` is not touched, so loading does not count as a
    // change.
    if (!known) entries_.push_back(text);
  }
}

std::vector<std::u16string> ExpressionHistory::MergeInto(
    const std::vector<std::u16string>& stored) const {
  // With "b" added and "a", "B" stored, the result is "b", "a": the added spelling wins.
  std::vector<std::u16string> merged = added_;
  if (!cleared_) {
    for (const std::u16string& text : stored) {
      if (merged.size() >= kKeptEntries) break;
      const bool known =
          text.empty() || std::any_of(merged.begin(), merged.end(), [&](const std::u16string& m) {
            return EqualsIgnoringCase(m, text);
          });
      if (!known) merged.push_back(text);
    }
  }
  // Needed when the added entries alone exceed the limit: of 120, the newest 100 stay.
  if (merged.size() > kKeptEntries) merged.resize(kKeptEntries);
  return merged;
}

void ExpressionHistory::ForgetChanges() {
  added_.clear();
  cleared_ = false;
}

std::u16string HistoryFilePath(const std::u16string& settings_path) {
  if (settings_path.empty()) return {};
  std::u16string stem = settings_path;
  // The size test keeps the subtraction from wrapping for a path shorter than the extension.
  if (stem.size() >= kSettingsExtension.size() &&
      EqualsIgnoringCase(std::u16string_view(stem).substr(stem.size() - kSettingsExtension.size()),
                         kSettingsExtension))
    stem.resize(stem.size() - kSettingsExtension.size());
  return stem + kHistoryExtension;
}

std::vector<std::u16string> ReadStoredHistory(const MemIniFile& file) {
  // The count comes from the file and may be anything: -5 is read as 0, 5000 as 100.
  const int count = std::clamp(file.ReadInteger(kSection, kCountKey, 0), 0,
                               static_cast<int>(ExpressionHistory::kKeptEntries));
  std::vector<std::u16string> entries;
  for (int i = 0; i < count; ++i) {
    std::u16string text = file.ReadString(kSection, IndexKey(static_cast<size_t>(i)), u"");
    if (!text.empty()) entries.push_back(std::move(text));
  }
  return entries;
}

void WriteStoredHistory(MemIniFile& file, const std::vector<std::u16string>& entries) {
  // Written whole: no key of a longer history stays behind.
  file.EraseSection(kSection);
  file.WriteInteger(kSection, kCountKey, static_cast<int>(entries.size()));
  for (size_t i = 0; i < entries.size(); ++i) file.WriteString(kSection, IndexKey(i), entries[i]);
}

bool SaveHistoryMerged(MemIniFile& file, ExpressionHistory& history) {
  if (file.FileName().empty()) return true;
  if (!file.Reload()) return false;
  // The stored entries are read and merged before WriteStoredHistory erases their section.
  WriteStoredHistory(file, history.MergeInto(ReadStoredHistory(file)));
  if (!file.UpdateFile()) return false;
  history.ForgetChanges();
  return true;
}

bool RemoveHistoryFile(const std::u16string& path) {
  if (path.empty()) return true;
  // The result is kept in a variable so that the history file is removed even when removing the
  // backup fails.
  const bool backup = platform_file::RemoveFile(MemIniFile::BackupPath(path));
  return platform_file::RemoveFile(path) && backup;
}

}  // namespace nomiku

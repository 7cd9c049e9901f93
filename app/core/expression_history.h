// The history of entered expressions, newest first, and the file that keeps it between runs
// when the user asks for that (履歴を保存).
#ifndef NOMIKU_APP_CORE_EXPRESSION_HISTORY_H_
#define NOMIKU_APP_CORE_EXPRESSION_HISTORY_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace nomiku {

class MemIniFile;

class ExpressionHistory {
 public:
  // The most entries the history file holds.
  static constexpr size_t kKeptEntries = 100;

  const std::vector<std::u16string>& entries() const { return entries_; }

  // Puts `text` first. An entry equal to it without regard to letter case leaves its place
  // (the text as typed now replaces it): returns that entry's former index, or -1.
  int Add(std::u16string_view text);
  // Empties the history; the next save empties the file too.
  void Clear();
  // The entries read from the file at start, newest first (empty and repeated ones skipped).
  void Load(const std::vector<std::u16string>& stored);

  // What the file holds after this window's changes since its last save: the entries it added
  // on top, newest first, then the stored ones that are not among them (none after a Clear),
  // at most kKeptEntries in all.
  std::vector<std::u16string> MergeInto(const std::vector<std::u16string>& stored) const;
  // Every entry counts as this window's change (the keeping has just been turned on).
  void MarkAllChanged() { added_ = entries_; }
  // The file now holds this window's changes.
  void ForgetChanges();
  bool HasChanges() const { return cleared_ || !added_.empty(); }

 private:
  std::vector<std::u16string> entries_;
  // Entered since the last save, newest first.
  std::vector<std::u16string> added_;
  bool cleared_ = false;
};

// The history file beside the settings file: "Nomiku.ini" keeps its history in
// "Nomiku.history.ini". Empty for an empty path (a store without a file).
std::u16string HistoryFilePath(const std::u16string& settings_path);

// Section "History": "Count" and the entries as "0", "1", ... from the newest.
std::vector<std::u16string> ReadStoredHistory(const MemIniFile& file);
void WriteStoredHistory(MemIniFile& file, const std::vector<std::u16string>& entries);

// Reads the file again, merges the history's changes into it and writes it whole (or not at
// all). On success the changes are forgotten; on failure they stay for the next save.
bool SaveHistoryMerged(MemIniFile& file, ExpressionHistory& history);

// Deletes the history file and its backup; true when both are gone.
bool RemoveHistoryFile(const std::u16string& path);

}  // namespace nomiku

#endif  // NOMIKU_APP_CORE_EXPRESSION_HISTORY_H_

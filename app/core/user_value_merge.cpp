#include "app/core/user_value_merge.h"

#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "app/core/input_fold.h"
#include "app/core/stored_user_values.h"
#include "app/core/trim_text.h"
#include "app/core/user_value_list.h"
#include "common/settings/mem_ini_file.h"

namespace nomiku {

std::vector<std::u16string> MergeUserValueChanges(const UserValueList& list,
                                                  const std::vector<std::u16string>& stored) {
  std::unordered_set<std::u16string> changed;
  for (const std::u16string& name : list.changes().names) changed.insert(UserValueNameKey(name));
  std::vector<std::u16string> merged;
  merged.reserve(list.size() + stored.size());
  for (const UserValue& entry : list.entries()) {
    if (changed.count(UserValueNameKey(UserValueName(entry.text)))) {
      merged.push_back(StoredUserValueText(entry.text));
    }
  }
  // Of each changed name only the entry that a list shows leaves: the first readable one that
  // is not one of the entries this list keeps hidden (each hidden copy counts once). Entries
  // hidden under it stay as they are, also when the shown one has gone from the file already.
  std::unordered_map<std::u16string, int> hidden;
  for (const std::u16string& text : list.hidden_entries()) ++hidden[text];
  std::unordered_set<std::u16string> replaced;
  for (const std::u16string& text : stored) {
    const auto kept = hidden.find(text);
    if (kept != hidden.end() && kept->second > 0) {
      --kept->second;
      merged.push_back(text);
      continue;
    }
    // The name alone first (folded and trimmed as the entry's reading does it): only an entry
    // of a changed name needs the whole reading.
    const std::u16string folded = FoldInputText(StoredUserValueName(text));
    if (changed.count(UserValueNameKey(TrimControlChars(folded)))) {
      const std::optional<std::u16string> name = ReadableStoredName(text, list.decimal_separator());
      if (name) {
        std::u16string key = UserValueNameKey(*name);
        if (changed.count(key) && replaced.insert(std::move(key)).second) continue;
      }
    }
    merged.push_back(text);
  }
  return merged;
}

bool SaveUserValuesMerged(MemIniFile& ini, UserValueList& list,
                          const std::function<void(MemIniFile&)>& window_settings) {
  if (ini.FileName().empty()) return true;
  const bool saved = ini.ReloadEditAndSave([&](MemIniFile& file) {
    WriteStoredUserValues(file, MergeUserValueChanges(list, ReadStoredUserValues(file)));
    if (window_settings) window_settings(file);
  });
  if (!saved) return false;
  list.ForgetChanges();
  return true;
}

bool ReloadUserValuesIfFileChanged(MemIniFile& ini, UserValueList& list) {
  if (!ini.ReloadIfChanged()) return false;
  list.ReplaceFromStored(MergeUserValueChanges(list, ReadStoredUserValues(ini)));
  return true;
}

}  // namespace nomiku

#include "app/core/user_value_merge.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "app/core/input_fold.h"
#include "app/core/stored_user_values.h"
#include "app/core/user_value_list.h"
#include "common/settings/ignore_case.h"
#include "common/settings/mem_ini_file.h"
#include "common/text/trim_text.h"

namespace nomiku {

namespace {

// Whether a stored text's first field, folded and trimmed as the entry's reading does it, is
// the name `key` (a UserValueNameKey); no allocation, as it runs for every stored entry.
bool FirstFieldIsName(std::u16string_view stored, std::u16string_view key) {
  std::u16string quoted;
  std::u16string_view field = StoredUserValueNameView(stored);
  if (field.empty()) {
    quoted = StoredUserValueName(stored);
    field = quoted;
  }
  auto folded = [](char16_t c) { return FoldCase(FoldInputChar(c)); };
  while (!field.empty() && folded(field.front()) < 33) field.remove_prefix(1);
  while (!field.empty() && folded(field.back()) < 33) field.remove_suffix(1);
  if (field.size() != key.size()) return false;
  for (size_t i = 0; i < field.size(); ++i) {
    if (folded(field[i]) != key[i]) return false;
  }
  return true;
}

}  // namespace

std::vector<std::u16string> MergeUserValueChanges(const UserValueList& list,
                                                  std::vector<std::u16string> stored) {
  std::unordered_set<std::u16string> changed;
  for (const std::u16string& name : list.changes().names) changed.insert(UserValueNameKey(name));
  std::vector<std::u16string> merged;
  merged.reserve(list.size() + stored.size());
  for (const UserValue& entry : list.entries()) {
    if (changed.count(UserValueNameKey(UserValueName(entry.text)))) merged.push_back(entry.stored);
  }
  // Of each changed name only the entry that a list shows leaves: the first readable one that
  // is not one of the entries this list keeps hidden (each hidden copy counts once). Entries
  // hidden under it stay as they are, also when the shown one has gone from the file already.
  std::unordered_map<std::u16string, int> hidden;
  for (const std::u16string& text : list.hidden_entries()) ++hidden[text];
  std::unordered_set<std::u16string> replaced;
  auto is_changed_name = [&](const std::u16string& text) {
    if (changed.size() > 8) {
      return changed.count(
                 UserValueNameKey(TrimControlChars(FoldInputText(StoredUserValueName(text))))) > 0;
    }
    return std::any_of(changed.begin(), changed.end(),
                       [&](const std::u16string& key) { return FirstFieldIsName(text, key); });
  };
  for (std::u16string& text : stored) {
    if (!hidden.empty()) {
      const auto kept = hidden.find(text);
      if (kept != hidden.end() && kept->second > 0) {
        --kept->second;
        merged.push_back(std::move(text));
        continue;
      }
    }
    // The name alone first: only an entry of a changed name needs the whole reading.
    if (!changed.empty() && is_changed_name(text)) {
      const std::optional<std::u16string> name = ReadableStoredName(text, list.decimal_separator());
      if (name) {
        std::u16string key = UserValueNameKey(*name);
        if (changed.count(key) && replaced.insert(std::move(key)).second) continue;
      }
    }
    merged.push_back(std::move(text));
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

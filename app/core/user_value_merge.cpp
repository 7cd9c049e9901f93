#include "app/core/user_value_merge.h"

#include <algorithm>

#include "app/core/stored_user_values.h"
#include "app/core/user_value_list.h"
#include "common/settings/mem_ini_file.h"

namespace nomiku {

std::vector<std::u16string> MergeUserValueChanges(const UserValueList& list,
                                                  const std::vector<std::u16string>& stored) {
  const UserValueChanges& changes = list.changes();
  auto changed = [&](std::u16string_view name) {
    return std::any_of(changes.names.begin(), changes.names.end(),
                       [&](const std::u16string& c) { return SameUserValueName(c, name); });
  };
  std::vector<std::u16string> merged;
  for (const UserValue& entry : list.entries()) {
    if (changed(UserValueName(entry.text))) merged.push_back(entry.stored);
  }
  for (const std::u16string& text : stored) {
    const bool dropped = std::find(changes.dropped_texts.begin(), changes.dropped_texts.end(),
                                   text) != changes.dropped_texts.end();
    if (!dropped && !changed(StoredUserValueName(text))) merged.push_back(text);
  }
  return merged;
}

bool SaveUserValuesMerged(MemIniFile& ini, UserValueList& list,
                          const std::function<void(MemIniFile&)>& window_settings) {
  if (ini.FileName().empty()) return true;
  if (!ini.Reload()) return false;
  WriteStoredUserValues(ini, MergeUserValueChanges(list, ReadStoredUserValues(ini)));
  if (window_settings) window_settings(ini);
  if (!ini.UpdateFile()) return false;
  list.ForgetChanges();
  return true;
}

}  // namespace nomiku

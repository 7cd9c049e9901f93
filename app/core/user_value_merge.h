// Saving the list of user-defined values into a settings file that other windows may have
// changed since this window read it.
#ifndef NOMIKU_APP_CORE_USER_VALUE_MERGE_H_
#define NOMIKU_APP_CORE_USER_VALUE_MERGE_H_

#include <functional>
#include <string>
#include <vector>

namespace nomiku {

class MemIniFile;
class UserValueList;

// The stored entries after this list's own changes are applied to `stored` (the entries the
// file holds now, top first): for every stored or deleted name, the entry of that name that a
// list shows (the first readable one that is not among this list's hidden entries) leaves; the
// list's stored entries come on top, in the list's order. Entries the list did not change, and the
// entries hidden under a shown one, stay as they are, in their order. Time linear in the number of
// entries.
std::vector<std::u16string> MergeUserValueChanges(const UserValueList& list,
                                                  std::vector<std::u16string> stored);

// Under the file's save lock: reads the settings file again, merges the list's changes into its
// entries, lets `window_settings` (when given) write the window's own settings, and writes the
// file. On success the list's changes are forgotten; on failure they are kept for the next save and
// `ini.LastError()` tells why. A store without a file has nothing to save: true.
bool SaveUserValuesMerged(MemIniFile& ini, UserValueList& list,
                          const std::function<void(MemIniFile&)>& window_settings = nullptr);

// When another window has saved the settings file since this store last read or wrote it:
// reads it again and shows its entries in the list, with this list's pending changes merged in
// (they stay pending). True when the list was replaced.
bool ReloadUserValuesIfFileChanged(MemIniFile& ini, UserValueList& list);

}  // namespace nomiku

#endif  // NOMIKU_APP_CORE_USER_VALUE_MERGE_H_

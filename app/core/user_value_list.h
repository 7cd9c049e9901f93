// The list of user-defined values: named results, top entry first, kept in the settings file.
#ifndef NOMIKU_APP_CORE_USER_VALUE_LIST_H_
#define NOMIKU_APP_CORE_USER_VALUE_LIST_H_

#include <string>
#include <string_view>
#include <vector>

#include "app/core/stored_user_values.h"

namespace nomiku {

class MemIniFile;

struct UserValue {
  std::u16string text;  // name + "=" + FormatGeneral(value): what the list box shows
  double value = 0;     // the full-precision result
  // The stored form (StoredUserValueText): the name and the shortest text that reads back as
  // `value`, so that the value comes back exact.
  std::u16string stored;
};

// The text before the first "=" (the whole text without one), trimmed of characters below 33.
std::u16string UserValueName(std::u16string_view text);

// Whether two names name the same entry of the list.
bool SameUserValueName(std::u16string_view a, std::u16string_view b);

// What a list changed since it was loaded or since its changes were last forgotten (saved).
struct UserValueChanges {
  // Names stored or deleted, each once: an entry of such a name is now either in the list
  // (stored) or not (deleted).
  std::vector<std::u16string> names;
  // Stored texts of unreadable entries from the file that were deleted.
  std::vector<std::u16string> dropped_texts;
  bool empty() const { return names.empty() && dropped_texts.empty(); }
};

// The list model the window mirrors into its list box: the entries' texts in order and the
// selected index (-1 for none). Each operation reports what changed so the box can follow.
class UserValueList {
 public:
  const std::vector<UserValue>& entries() const { return entries_; }
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

  int selected_index() const { return selected_; }
  // Any index outside the list means no selection.
  void Select(int index);

  // Puts name=value on top, first removing the entry whose name equals `name` without regard
  // to letter case. The name is folded as FoldInputText does, here and in the comparison, so a
  // full-width name is kept (and saved) in its ASCII form. Returns the index of the removed entry,
  // or -1 when none was replaced. A replaced entry clears the selection; otherwise a selection
  // moves down with its entry.
  int StoreUserValue(std::u16string_view name, double value, char16_t decimal_separator);

  // The name of the selected entry, empty when nothing is selected.
  std::u16string SelectedName() const;
  // Whether "delete" and "delete all" can do something now.
  bool CanDeleteSelected() const;
  bool CanDeleteAll() const { return !entries_.empty(); }
  // Removes the selected entry; the selection becomes none. False when nothing was selected.
  bool DeleteSelected();
  // Removes every entry, the unreadable ones kept from the file included; the selection
  // becomes none.
  void DeleteAll();

  // Replaces the list with the entries of the settings section, in the order they were saved.
  // Entries that cannot be read back (fewer than two fields, a value that is not a number) are
  // kept aside and written again by SaveUserValues so that they are not lost (until DeleteAll).
  void LoadUserValues(const MemIniFile& ini, char16_t decimal_separator);
  // Writes "Count" and the keys "0", "1", ... from the top; the other keys of the section stay.
  void SaveUserValues(MemIniFile& ini) const;

  // Stored texts kept from the file that could not be read as entries.
  const std::vector<std::u16string>& unreadable_entries() const { return unreadable_; }

  // The changes since loading or since ForgetChanges (called once they are saved).
  const UserValueChanges& changes() const { return changes_; }
  void ForgetChanges() { changes_ = UserValueChanges(); }

 private:
  void NoteChanged(std::u16string_view name);

  std::vector<UserValue> entries_;
  std::vector<std::u16string> unreadable_;
  UserValueChanges changes_;
  int selected_ = -1;
};

// The stored form of an entry text: "name=value" becomes the comma list name,value (fields
// quoted where the comma list needs it, e.g. a value written with a decimal comma).
std::u16string StoredUserValueText(std::u16string_view entry_text);

}  // namespace nomiku

#endif  // NOMIKU_APP_CORE_USER_VALUE_LIST_H_

// The list of user-defined values: named results, top entry first, kept in the settings file.
#ifndef NOMIKU_APP_CORE_USER_VALUE_LIST_H_
#define NOMIKU_APP_CORE_USER_VALUE_LIST_H_

#include <optional>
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

// The form of a name in which two names of one entry are equal: folded as FoldInputText folds
// it, then without regard to letter case.
std::u16string UserValueNameKey(std::u16string_view name);

// What a list changed since it was loaded or since its changes were last forgotten (saved).
struct UserValueChanges {
  // Names stored or deleted, each once: an entry of such a name is now either in the list
  // (stored) or not (deleted).
  std::vector<std::u16string> names;
  bool empty() const { return names.empty(); }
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
  // Removes every entry shown (the hidden ones stay); the selection becomes none.
  void DeleteAll();
  // Puts the entries of the last deletion (DeleteSelected or DeleteAll) back where they were,
  // except those whose name has been stored again since. False when there is nothing to undo.
  bool UndoDeletion();
  bool CanUndoDeletion() const { return !last_deleted_.empty(); }

  // Replaces the list with the entries of the settings section, in the order they were saved.
  // Entries that cannot be read back (fewer than two fields, a value that is not a number), and
  // entries whose name is that of an entry above them (⟨ａ=1⟩ above ⟨A=3⟩), are hidden: kept
  // aside, never shown or deleted, and written again by SaveUserValues so that they are not
  // lost. Time linear in the number of entries.
  void LoadUserValues(const MemIniFile& ini, char16_t decimal_separator);
  // As LoadUserValues, from the stored texts (top first).
  void LoadStoredTexts(std::vector<std::u16string> texts, char16_t decimal_separator);
  // Replaces the entries with the stored texts (top first) of a file another window changed,
  // into which this list's changes have been merged: the changes stay pending, and an entry
  // whose text is unchanged keeps its full-precision value.
  void ReplaceFromStored(std::vector<std::u16string> texts);
  // Writes "Count" and the keys "0", "1", ... from the top, the hidden entries after the shown
  // ones; numbered keys beyond them are removed.
  void SaveUserValues(MemIniFile& ini) const;

  // Stored texts kept from the file that are not shown (unreadable, or a name shown above).
  const std::vector<std::u16string>& hidden_entries() const { return hidden_; }

  // The decimal separator of the last load or store: the one the stored texts are read with.
  char16_t decimal_separator() const { return decimal_separator_; }

  // The changes since loading or since ForgetChanges (called once they are saved).
  const UserValueChanges& changes() const { return changes_; }
  void ForgetChanges() { changes_ = UserValueChanges(); }

 private:
  void NoteChanged(std::u16string_view name);

  std::vector<UserValue> entries_;
  std::vector<std::u16string> hidden_;
  // The entries of the last deletion with the index each had, top first.
  std::vector<std::pair<size_t, UserValue>> last_deleted_;
  UserValueChanges changes_;
  int selected_ = -1;
  char16_t decimal_separator_ = u'.';
};

// The name of a stored text when it reads back as an entry (folded as the list stores it);
// nothing for a text the list would hide as unreadable.
std::optional<std::u16string> ReadableStoredName(std::u16string_view stored,
                                                 char16_t decimal_separator);

// The stored form of an entry text: "name=value" becomes the comma list name,value (fields
// quoted where the comma list needs it, e.g. a value written with a decimal comma).
std::u16string StoredUserValueText(std::u16string_view entry_text);

}  // namespace nomiku

#endif  // NOMIKU_APP_CORE_USER_VALUE_LIST_H_

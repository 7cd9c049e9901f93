/*
 * Holds a list of named numbers in two parts: entries that are shown, and texts from the file that
 * are only carried along. Loading sorts each stored text into one part; saving writes the shown
 * ones and then the carried ones. Storing, deleting and undoing work on the shown part alone and
 * note the names they touch, so that a later merge with the file knows which changes are this
 * list's own. The selection is an index into the shown entries, so an operation that moves them
 * has to adjust or clear it.
 */
#include "app/core/user_value_list.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "app/core/comma_list.h"
#include "app/core/input_fold.h"
#include "app/core/number_parse.h"
#include "app/core/number_text.h"
#include "common/settings/ignore_case.h"
#include "common/settings/mem_ini_file.h"
#include "common/text/trim_text.h"

namespace nomiku {

namespace {

bool IsDigits(std::u16string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

// A value written unquoted under a locale with a decimal comma ("r,1,5" or "r,-1,5E-7") splits
// into an integer part and a fraction; nothing else is taken as such.
std::optional<double> ParseSplitDecimalComma(const std::vector<std::u16string>& fields) {
  // "r,-1,5E-7" splits into r, -1 and 5E-7; the checks see 1 and 5 as digits, and "-1.5E-7" is
  // parsed. With any other number of fields it is no split value.
  if (fields.size() != 3) return std::nullopt;
  std::u16string_view whole = fields[1];
  if (!whole.empty() && whole[0] == u'-') whole.remove_prefix(1);
  const std::u16string_view fraction = fields[2];
  // Without an exponent this is npos, and the substr below then takes the whole fraction.
  const size_t exponent = fraction.find_first_of(u"Ee");
  if (!IsDigits(whole) || !IsDigits(fraction.substr(0, exponent))) return std::nullopt;
  return ParseNumberText(fields[1] + u"." + fields[2], u'.');
}

struct StoredEntry {
  std::u16string name;
  double value = 0;
};

std::optional<StoredEntry> ReadStoredEntry(std::u16string_view stored, char16_t decimal) {
  const std::vector<std::u16string> fields = SplitCommaList(stored);
  if (fields.size() < 2) return std::nullopt;
  // The trimmed view points into the temporary folded string, so the name must be copied within
  // this statement.
  const std::u16string name(TrimControlChars(FoldInputText(fields[0])));
  // A name must not hold "=", because UserValueName cuts the entry text at the first one: "a=b"
  // would come back as "a".
  if (name.empty() || name.find(u'=') != std::u16string::npos) return std::nullopt;
  // Tried first, since reading the second field alone would turn "r,1,5" into 1.
  std::optional<double> value = ParseSplitDecimalComma(fields);
  if (!value) value = ParseNumberText(fields[1], decimal);
  if (!value) return std::nullopt;
  return StoredEntry{name, *value};
}

// An entry as the list holds it: shown in the 15-digit form, stored in the shortest form that
// reads back as `value`.
UserValue MakeUserValue(std::u16string_view name, double value, char16_t decimal_separator) {
  // For 0.1 + 0.2 the shown text has 0.3, while the stored text keeps 0.30000000000000004.
  const std::u16string prefix = std::u16string(name) + u"=";
  return UserValue{prefix + FormatGeneral(value, decimal_separator), value,
                   StoredUserValueText(prefix + FormatShortest(value, decimal_separator))};
}

}  // namespace

std::optional<std::u16string> ReadableStoredName(std::u16string_view stored,
                                                 char16_t decimal_separator) {
  std::optional<StoredEntry> entry = ReadStoredEntry(stored, decimal_separator);
  if (!entry) return std::nullopt;
  return std::move(entry->name);
}

std::u16string UserValueName(std::u16string_view text) {
  return std::u16string(TrimControlChars(text.substr(0, text.find(u'='))));
}

bool SameUserValueName(std::u16string_view a, std::u16string_view b) {
  // Folded too, so that a name another window wrote in full-width forms is the same name.
  return EqualsIgnoringCase(FoldInputText(a), FoldInputText(b));
}

// Serves hash sets where SameUserValueName would need a comparison per pair, so the two must agree
// on which names are equal.
std::u16string UserValueNameKey(std::u16string_view name) {
  std::u16string key = FoldInputText(name);
  for (char16_t& c : key) c = FoldCase(c);
  return key;
}

void UserValueList::NoteChanged(std::u16string_view name) {
  for (const std::u16string& noted : changes_.names) {
    if (SameUserValueName(noted, name)) return;
  }
  changes_.names.emplace_back(name);
}

std::u16string StoredUserValueText(std::u16string_view entry_text) {
  const size_t equals = entry_text.find(u'=');
  if (equals == std::u16string_view::npos) return JoinCommaList({std::u16string(entry_text)});
  return JoinCommaList({std::u16string(entry_text.substr(0, equals)),
                        std::u16string(entry_text.substr(equals + 1))});
}

void UserValueList::Select(int index) {
  selected_ = (index >= 0 && index < static_cast<int>(entries_.size())) ? index : -1;
}

int UserValueList::StoreUserValue(std::u16string_view typed_name, double value,
                                  char16_t decimal_separator) {
  // Stored folded, as expressions are matched folded: "ａ" defined is found by "a".
  const std::u16string name = FoldInputText(typed_name);
  // Remembered because ReplaceFromStored reads its texts with it.
  decimal_separator_ = decimal_separator;
  UserValue entry = MakeUserValue(name, value, decimal_separator);
  const auto same = std::find_if(entries_.begin(), entries_.end(), [&](const UserValue& e) {
    return SameUserValueName(UserValueName(e.text), name);
  });
  NoteChanged(name);
  int removed = -1;
  if (same != entries_.end()) {
    // The index before the new entry goes in: a list box that follows deletes this row first, then
    // inserts at row 0.
    removed = static_cast<int>(same - entries_.begin());
    entries_.erase(same);
    selected_ = -1;
  } else if (selected_ >= 0) {
    ++selected_;
  }
  entries_.insert(entries_.begin(), std::move(entry));
  return removed;
}

std::u16string UserValueList::SelectedName() const {
  return CanDeleteSelected() ? UserValueName(entries_[selected_].text) : std::u16string();
}

bool UserValueList::CanDeleteSelected() const {
  return selected_ >= 0 && selected_ < static_cast<int>(entries_.size());
}

bool UserValueList::DeleteSelected() {
  if (!CanDeleteSelected()) return false;
  // Must come before the move below, which leaves the entry's text unspecified.
  NoteChanged(UserValueName(entries_[selected_].text));
  last_deleted_.clear();
  last_deleted_.emplace_back(selected_, std::move(entries_[selected_]));
  entries_.erase(entries_.begin() + selected_);
  selected_ = -1;
  return true;
}

void UserValueList::DeleteAll() {
  // An empty list returns before the clear, so the previous deletion can still be undone.
  if (entries_.empty()) return;
  last_deleted_.clear();
  for (size_t i = 0; i < entries_.size(); ++i) {
    NoteChanged(UserValueName(entries_[i].text));
    last_deleted_.emplace_back(i, std::move(entries_[i]));
  }
  entries_.clear();
  selected_ = -1;
}

bool UserValueList::UndoDeletion() {
  if (last_deleted_.empty()) return false;
  std::unordered_set<std::u16string> present;
  for (const UserValue& entry : entries_)
    present.insert(UserValueNameKey(UserValueName(entry.text)));
  for (auto& [index, entry] : last_deleted_) {
    const std::u16string name = UserValueName(entry.text);
    if (present.count(UserValueNameKey(name))) continue;
    // Noted again so that a merge puts the entry back into the file, even if the deletion was
    // saved in between.
    NoteChanged(name);
    // The indexes ascend, so entries put back earlier already count for the later ones. The list
    // may have become shorter since: index 4 in a list of 2 goes to the end.
    const size_t at = std::min(index, entries_.size());
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry));
  }
  last_deleted_.clear();
  selected_ = -1;
  return true;
}

void UserValueList::LoadUserValues(const MemIniFile& ini, char16_t decimal_separator) {
  LoadStoredTexts(ReadStoredUserValues(ini), decimal_separator);
}

void UserValueList::ReplaceFromStored(std::vector<std::u16string> texts) {
  std::unordered_map<std::u16string, UserValue> values;
  for (const UserValue& entry : entries_) values.emplace(entry.text, entry);
  // LoadStoredTexts clears both the changes and the last deletion, so they are taken out first and
  // put back after it.
  UserValueChanges changes = std::move(changes_);
  std::vector<std::pair<size_t, UserValue>> last_deleted = std::move(last_deleted_);
  LoadStoredTexts(std::move(texts), decimal_separator_);
  for (UserValue& entry : entries_) {
    const auto kept = values.find(entry.text);
    if (kept != values.end()) entry = kept->second;
  }
  changes_ = std::move(changes);
  last_deleted_ = std::move(last_deleted);
}

void UserValueList::LoadStoredTexts(std::vector<std::u16string> texts, char16_t decimal_separator) {
  entries_.clear();
  hidden_.clear();
  last_deleted_.clear();
  selected_ = -1;
  decimal_separator_ = decimal_separator;
  std::unordered_set<std::u16string> shown;
  for (std::u16string& text : texts) {
    // Only a readable entry claims its name: a lone "a" without a value on top does not hide "a,1"
    // below it.
    std::optional<StoredEntry> entry = ReadStoredEntry(text, decimal_separator);
    // The first entry of a name is the one shown; the key "0" is the top entry.
    if (entry && shown.insert(UserValueNameKey(entry->name)).second) {
      entries_.push_back(MakeUserValue(entry->name, entry->value, decimal_separator));
    } else {
      hidden_.push_back(std::move(text));
    }
  }
  ForgetChanges();
}

void UserValueList::SaveUserValues(MemIniFile& ini) const {
  std::vector<std::u16string> texts;
  texts.reserve(entries_.size() + hidden_.size());
  // The order matters: with a=1 shown and A=3 carried along, writing A=3 first would make it the
  // shown one at the next load. The changes stay noted here; forgetting them is left to the
  // caller.
  for (const UserValue& entry : entries_) texts.push_back(entry.stored);
  texts.insert(texts.end(), hidden_.begin(), hidden_.end());
  WriteStoredUserValues(ini, texts);
}

}  // namespace nomiku

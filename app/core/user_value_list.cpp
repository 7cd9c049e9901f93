#include "app/core/user_value_list.h"

#include <algorithm>
#include <optional>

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
  if (fields.size() != 3) return std::nullopt;
  std::u16string_view whole = fields[1];
  if (!whole.empty() && whole[0] == u'-') whole.remove_prefix(1);
  const std::u16string_view fraction = fields[2];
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
  const std::u16string name(TrimControlChars(FoldInputText(fields[0])));
  if (name.empty() || name.find(u'=') != std::u16string::npos) return std::nullopt;
  std::optional<double> value = ParseSplitDecimalComma(fields);
  if (!value) value = ParseNumberText(fields[1], decimal);
  if (!value) return std::nullopt;
  return StoredEntry{name, *value};
}

}  // namespace

std::u16string UserValueName(std::u16string_view text) {
  return std::u16string(TrimControlChars(text.substr(0, text.find(u'='))));
}

bool SameUserValueName(std::u16string_view a, std::u16string_view b) {
  // Folded too, so that a name another window wrote in full-width forms is the same name.
  return EqualsIgnoringCase(FoldInputText(a), FoldInputText(b));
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
  UserValue entry{name + u"=" + FormatGeneral(value, decimal_separator), value};
  const auto same = std::find_if(entries_.begin(), entries_.end(), [&](const UserValue& e) {
    return SameUserValueName(UserValueName(e.text), name);
  });
  NoteChanged(name);
  int removed = -1;
  if (same != entries_.end()) {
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
  NoteChanged(UserValueName(entries_[selected_].text));
  entries_.erase(entries_.begin() + selected_);
  selected_ = -1;
  return true;
}

void UserValueList::DeleteAll() {
  for (const UserValue& entry : entries_) NoteChanged(UserValueName(entry.text));
  changes_.dropped_texts.insert(changes_.dropped_texts.end(), unreadable_.begin(),
                                unreadable_.end());
  entries_.clear();
  unreadable_.clear();
  selected_ = -1;
}

void UserValueList::LoadUserValues(const MemIniFile& ini, char16_t decimal_separator) {
  entries_.clear();
  unreadable_.clear();
  selected_ = -1;
  std::vector<StoredEntry> readable;
  for (std::u16string& text : ReadStoredUserValues(ini)) {
    if (std::optional<StoredEntry> entry = ReadStoredEntry(text, decimal_separator)) {
      readable.push_back(std::move(*entry));
    } else {
      unreadable_.push_back(std::move(text));
    }
  }
  // The top entry was saved as "0": store it last so that it ends on top.
  for (auto it = readable.rbegin(); it != readable.rend(); ++it) {
    StoreUserValue(it->name, it->value, decimal_separator);
  }
  ForgetChanges();
}

void UserValueList::SaveUserValues(MemIniFile& ini) const {
  std::vector<std::u16string> texts;
  for (const UserValue& entry : entries_) texts.push_back(StoredUserValueText(entry.text));
  texts.insert(texts.end(), unreadable_.begin(), unreadable_.end());
  WriteStoredUserValues(ini, texts);
}

}  // namespace nomiku

// The stored form of the list of user-defined values: the section "userValList" with "Count"
// and one numbered key per entry, "0" for the top entry.
#ifndef NOMIKU_APP_CORE_STORED_USER_VALUES_H_
#define NOMIKU_APP_CORE_STORED_USER_VALUES_H_

#include <string>
#include <string_view>
#include <vector>

namespace nomiku {

class MemIniFile;

// The settings section that holds the list.
inline constexpr std::u16string_view kUserValueSection = u"userValList";

// The stored texts, top entry first. With a "Count" that is a number of 0 or more, the keys
// below it that exist; with "Count" missing, negative or not a number, every key "0", "1", ...
// in the order of its number. Keys that hold only "," are skipped.
std::vector<std::u16string> ReadStoredUserValues(const MemIniFile& ini);

// Writes "Count" and the keys "0", "1", ..., and removes the numbered keys beyond them; the
// other keys of the section stay.
void WriteStoredUserValues(MemIniFile& ini, const std::vector<std::u16string>& texts);

// The name in a stored text: its first field, trimmed of characters below 33 (empty when the
// text has no field).
std::u16string StoredUserValueName(std::u16string_view stored);
// The same without a copy, for a first field without quotes; empty for a quoted one.
std::u16string_view StoredUserValueNameView(std::u16string_view stored);

}  // namespace nomiku

#endif  // NOMIKU_APP_CORE_STORED_USER_VALUES_H_

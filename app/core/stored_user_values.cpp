#include "app/core/stored_user_values.h"

#include <climits>
#include <map>
#include <optional>

#include "app/core/comma_list.h"
#include "common/settings/mem_ini_file.h"
#include "common/text/decimal_text.h"
#include "common/text/trim_text.h"

namespace nomiku {

namespace {

constexpr std::u16string_view kCountKey = u"Count";
constexpr std::u16string_view kEmptyEntry = u",";

// The index a key names when it is written as the list writes it: decimal, no leading zeros.
std::optional<size_t> KeyIndex(std::u16string_view key) {
  if (key.empty() || key.size() > 9 || (key.size() > 1 && key[0] == u'0')) return std::nullopt;
  size_t index = 0;
  for (char16_t c : key) {
    if (c < u'0' || c > u'9') return std::nullopt;
    index = index * 10 + (c - u'0');
  }
  return index;
}

// "Count" when it is a number at all.
std::optional<int> ReadCount(const MemIniFile& ini) {
  const int low = ini.ReadInteger(kUserValueSection, kCountKey, INT_MIN);
  if (low == INT_MIN && ini.ReadInteger(kUserValueSection, kCountKey, INT_MAX) == INT_MAX) {
    return std::nullopt;
  }
  return low;
}

}  // namespace

std::vector<std::u16string> ReadStoredUserValues(const MemIniFile& ini) {
  std::map<size_t, std::u16string> stored;
  for (auto& [key, text] : ini.ReadSectionValues(kUserValueSection)) {
    if (const std::optional<size_t> index = KeyIndex(key)) stored.emplace(*index, std::move(text));
  }
  // With a damaged count the entries run up to the first missing key, so that none is hidden.
  const std::optional<int> count = ReadCount(ini);
  size_t end = 0;
  if (count) {
    end = *count > 0 ? static_cast<size_t>(*count) : 0;
  } else {
    while (stored.count(end)) ++end;
  }
  std::vector<std::u16string> texts;
  for (auto& [index, text] : stored) {
    if (index >= end) break;
    if (text != kEmptyEntry) texts.push_back(std::move(text));
  }
  return texts;
}

void WriteStoredUserValues(MemIniFile& ini, const std::vector<std::u16string>& texts) {
  ini.WriteInteger(kUserValueSection, kCountKey, static_cast<int>(texts.size()));
  for (size_t i = 0; i < texts.size(); ++i) {
    ini.WriteString(kUserValueSection, DecimalText(i), texts[i]);
  }
}

std::u16string StoredUserValueName(std::u16string_view stored) {
  const std::vector<std::u16string> fields = SplitCommaList(stored);
  return fields.empty() ? std::u16string() : std::u16string(TrimControlChars(fields[0]));
}

}  // namespace nomiku

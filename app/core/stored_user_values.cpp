#include "app/core/stored_user_values.h"

#include <climits>
#include <cstdint>
#include <map>
#include <optional>

#include "app/core/comma_list.h"
#include "common/settings/ignore_case.h"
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

// "Count" when it is a number of entries: a negative count is as good as none.
std::optional<int> ReadCount(const MemIniFile& ini) {
  const int low = ini.ReadInteger(kUserValueSection, kCountKey, INT_MIN);
  if (low == INT_MIN && ini.ReadInteger(kUserValueSection, kCountKey, INT_MAX) == INT_MAX) {
    return std::nullopt;
  }
  if (low < 0) return std::nullopt;
  return low;
}

}  // namespace

std::vector<std::u16string> ReadStoredUserValues(const MemIniFile& ini) {
  // Numbered keys have no letter case: the first line of each number is its entry.
  std::map<size_t, std::u16string> stored;
  ini.ForEachValue(kUserValueSection, [&](std::u16string_view key, std::u16string_view text) {
    if (const std::optional<size_t> index = KeyIndex(key)) stored.emplace(*index, text);
  });
  // Without a usable count every numbered entry counts, so that none is hidden: a save writes
  // no key beyond the list, so what is there is the list.
  const std::optional<int> count = ReadCount(ini);
  const size_t end = count ? static_cast<size_t>(*count) : SIZE_MAX;
  std::vector<std::u16string> texts;
  for (auto& [index, text] : stored) {
    if (index >= end) break;
    if (text != kEmptyEntry) texts.push_back(std::move(text));
  }
  return texts;
}

void WriteStoredUserValues(MemIniFile& ini, const std::vector<std::u16string>& texts) {
  std::vector<std::pair<std::u16string, std::u16string>> values;
  values.reserve(texts.size() + 1);
  values.emplace_back(kCountKey, DecimalText(texts.size()));
  for (size_t i = 0; i < texts.size(); ++i) values.emplace_back(DecimalText(i), texts[i]);
  // Renumbered: no entry of an earlier, longer list stays behind to come back later.
  ini.ReplaceKeys(
      kUserValueSection,
      [](std::u16string_view key) {
        return KeyIndex(key).has_value() || EqualsIgnoringCase(key, kCountKey);
      },
      values);
}

std::u16string_view StoredUserValueNameView(std::u16string_view stored) {
  // An unquoted first field runs up to the next comma or blank, as the comma list reads it.
  size_t start = 0;
  while (start < stored.size() && stored[start] >= 1 && stored[start] <= 32) ++start;
  if (start < stored.size() && stored[start] == u'"') return {};
  size_t end = start;
  while (end < stored.size() && stored[end] != u',' && stored[end] > 32) ++end;
  return TrimControlChars(stored.substr(start, end - start));
}

std::u16string StoredUserValueName(std::u16string_view stored) {
  size_t start = 0;
  while (start < stored.size() && stored[start] >= 1 && stored[start] <= 32) ++start;
  if (start < stored.size() && stored[start] != u'"') {
    return std::u16string(StoredUserValueNameView(stored));
  }
  const std::vector<std::u16string> fields = SplitCommaList(stored);
  return fields.empty() ? std::u16string() : std::u16string(TrimControlChars(fields[0]));
}

}  // namespace nomiku

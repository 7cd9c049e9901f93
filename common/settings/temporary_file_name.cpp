#include "common/settings/temporary_file_name.h"

#include "common/settings/ignore_case.h"
#include "common/text/decimal_text.h"

namespace nomiku {

namespace {

constexpr std::u16string_view kSuffix = u".tmp";

}  // namespace

std::u16string TemporaryName(std::u16string_view target, std::uint32_t process_id) {
  return std::u16string(target) + u".~" + DecimalText(process_id) + std::u16string(kSuffix);
}

std::optional<std::uint32_t> TemporaryFileOwner(std::u16string_view name,
                                                std::u16string_view prefix) {
  if (name.size() <= prefix.size() + kSuffix.size()) return std::nullopt;
  // File names match without regard to letter case, as the system compares them.
  if (!EqualsIgnoringCase(name.substr(0, prefix.size()), prefix) ||
      !EqualsIgnoringCase(name.substr(name.size() - kSuffix.size()), kSuffix)) {
    return std::nullopt;
  }
  const std::u16string_view digits =
      name.substr(prefix.size(), name.size() - prefix.size() - kSuffix.size());
  if (digits.size() > 10) return std::nullopt;
  std::uint64_t id = 0;
  for (char16_t c : digits) {
    if (c < u'0' || c > u'9') return std::nullopt;
    id = id * 10 + (c - u'0');
  }
  if (id > 0xFFFFFFFFu) return std::nullopt;
  return static_cast<std::uint32_t>(id);
}

}  // namespace nomiku

/*
 * Checks a proposed name against the expression library's own names and the spelling rules. Both
 * functions search the constants before the functions; the fault check then tells numbers from
 * other unusable spellings, and the first rule that applies supplies the sentence.
 */
#include "app/core/user_value_name.h"

#include <algorithm>

#include "app/core/name_chars.h"
#include "common/settings/ignore_case.h"
#include "engine/include/vexal_names.h"

namespace nomiku {

namespace {

template <size_t N>
std::u16string_view FindIgnoringCase(const std::u16string_view (&names)[N],
                                     std::u16string_view name) {
  for (std::u16string_view known : names) {
    if (EqualsIgnoringCase(known, name)) return known;
  }
  return {};
}

}  // namespace

std::u16string_view BuiltInNameIgnoringCase(std::u16string_view name) {
  std::u16string_view known = FindIgnoringCase(vexal::kConstantNames, name);
  if (known.empty()) known = FindIgnoringCase(vexal::kFunctionNames, name);
  return known;
}

std::optional<std::u16string> UserValueNameFault(std::u16string_view name) {
  const std::u16string text(name);
  if (!FindIgnoringCase(vexal::kConstantNames, name).empty()) {
    return u"名前 " + text + u" は組み込みの定数の名前です";
  }
  if (!FindIgnoringCase(vexal::kFunctionNames, name).empty()) {
    return u"名前 " + text + u" は組み込みの関数の名前です";
  }
  // all_of is true for an empty range, so without the emptiness test an empty name would be
  // reported as a number. "1,5" counts as a number; "2x" falls through to the letter rule.
  const bool all_digits = !name.empty() && std::all_of(name.begin(), name.end(), [](char16_t c) {
    return IsAsciiDigit(c) || c == u'.' || c == u',';
  });
  if (all_digits) return u"数 " + text + u" は名前にできません";
  if (name.empty() || !IsNameLetter(name.front()) ||
      !std::all_of(name.begin(), name.end(), IsNameChar)) {
    return u"名前 " + text + u" は使えません: 名前は文字で始め、文字・数字・_ だけで書きます";
  }
  return std::nullopt;
}

}  // namespace nomiku

/*
 * Turns the typed text into the text the expression library reads. PrepareCalculation folds it,
 * splits off a name before "=" and hands the rest to PrepareEngineText, which removes grouping,
 * substitutes user values and settles the decimal separator, in that order. AddToHistory is
 * separate and works only on the list it is given.
 */
#include "app/core/calculation_text.h"

#include <algorithm>

#include "app/core/input_fold.h"
#include "app/core/number_text.h"
#include "common/settings/ignore_case.h"
#include "common/text/trim_text.h"

namespace nomiku {

namespace {

bool IsNameDelimiter(char16_t c) { return kNameDelimiters.find(c) != std::u16string_view::npos; }

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

Assignment SplitAssignment(std::u16string_view text) {
  // The first "=" decides: "a=b=1" gives the name "a" and the expression "b=1". Only the name is
  // trimmed.
  const size_t equals = text.find(u'=');
  if (equals == std::u16string_view::npos) return {std::u16string(), std::u16string(text)};
  return {std::u16string(TrimControlChars(text.substr(0, equals))),
          std::u16string(text.substr(equals + 1))};
}

std::u16string RemoveGrouping(std::u16string_view expression, char16_t thousands_separator) {
  std::u16string out;
  out.reserve(expression.size());
  // Without "(" there are no argument lists to protect, so every thousands separator and blank
  // goes: with ",", "1,234 + 5" becomes "1234+5".
  if (expression.find(u'(') == std::u16string_view::npos) {
    for (char16_t c : expression) {
      if (c != thousands_separator && c != u' ') out.push_back(c);
    }
    return out;
  }
  for (size_t i = 0; i < expression.size(); ++i) {
    const char16_t c = expression[i];
    // With a "(" in the text, only a separator directly between two digits is grouping: "f(1,234)"
    // becomes "f(1234)", while "f(1, 234)" keeps its comma and blank.
    const bool grouping = c == thousands_separator && i > 0 && i + 1 < expression.size() &&
                          IsDigit(expression[i - 1]) && IsDigit(expression[i + 1]);
    if (!grouping) out.push_back(c);
  }
  return out;
}

std::u16string SubstituteUserValues(std::u16string_view expression, const UserValueList& list) {
  std::u16string current(expression);
  // Values are applied in list order, each to the result of the one before, so a later name is
  // also looked for in text that an earlier value put in.
  for (const UserValue& entry : list.entries()) {
    const std::u16string name = FoldInputText(UserValueName(entry.text));
    // An empty name would be found at `from` every time without moving it on, and the loop below
    // would not end.
    if (name.empty()) continue;
    // The parentheses keep the value one operand: -2 for "a" in "a^2" must be squared with its
    // sign.
    const std::u16string replacement = u"(" + FormatInsertedValue(entry.value, u'.') + u")";
    std::u16string result;
    size_t from = 0;
    for (;;) {
      const size_t found = current.find(name, from);
      if (found == std::u16string::npos) break;
      const size_t end = found + name.size();
      // The neighbours are those in the text itself, so that a name right after a rejected
      // occurrence of itself ("aa") is not taken as delimited.
      const bool left = found == 0 || IsNameDelimiter(current[found - 1]);
      const bool right = end == current.size() || IsNameDelimiter(current[end]);
      result.append(current, from, found - from);
      result += (left && right) ? replacement : name;
      from = end;
    }
    result.append(current, from, std::u16string::npos);
    current = std::move(result);
  }
  return current;
}

std::u16string PrepareEngineText(std::u16string_view expression, const UserValueList& list,
                                 char16_t decimal_separator, char16_t thousands_separator) {
  std::u16string text = RemoveGrouping(FoldInputText(expression), thousands_separator);
  const bool decimal_point_is_dot = decimal_separator == u'.';
  // Removes the separators RemoveGrouping kept. This must precede the substitution: with "." as
  // thousands separator it would also delete the decimal point of an inserted value, making 2.5
  // into 25.
  if (!decimal_point_is_dot) std::erase(text, thousands_separator);
  // Substituted values come with "." and hold no other separator, so the typed text's decimal
  // separators can be turned into "." afterwards; names are matched as the user typed them.
  text = SubstituteUserValues(text, list);
  if (!decimal_point_is_dot) std::replace(text.begin(), text.end(), decimal_separator, u'.');
  return text;
}

PreparedCalculation PrepareCalculation(std::u16string_view typed, const UserValueList& list,
                                       char16_t decimal_separator, char16_t thousands_separator) {
  Assignment assignment = SplitAssignment(FoldInputText(typed));
  return {std::move(assignment.name),
          PrepareEngineText(assignment.expression, list, decimal_separator, thousands_separator)};
}

// A text already in the list, whatever its letter case, leaves the list and its order unchanged.
bool AddToHistory(std::vector<std::u16string>& history, std::u16string_view text) {
  const bool known = std::any_of(history.begin(), history.end(), [&](const std::u16string& item) {
    return EqualsIgnoringCase(item, text);
  });
  if (known) return false;
  history.insert(history.begin(), std::u16string(text));
  return true;
}

}  // namespace nomiku

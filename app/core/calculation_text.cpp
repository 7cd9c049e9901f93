#include "app/core/calculation_text.h"

#include <algorithm>

#include "common/settings/ignore_case.h"

namespace nomiku {

bool AddToHistory(std::vector<std::u16string>& history, std::u16string_view text) {
  const bool known = std::any_of(history.begin(), history.end(), [&](const std::u16string& item) {
    return EqualsIgnoringCase(item, text);
  });
  if (known) return false;
  history.insert(history.begin(), std::u16string(text));
  return true;
}

}  // namespace nomiku

// Which names a user-defined value may have.
#ifndef NOMIKU_APP_CORE_USER_VALUE_NAME_H_
#define NOMIKU_APP_CORE_USER_VALUE_NAME_H_

#include <optional>
#include <string>
#include <string_view>

namespace nomiku {

// The expression library's constant or function name that equals `name` without regard to
// letter case ("pi" for "PI"); empty when there is none.
std::u16string_view BuiltInNameIgnoringCase(std::u16string_view name);

// Why `name` (folded as FoldInputText does) cannot name a user-defined value, as the status
// line says it; nothing when it can. A name starts with a letter and holds only letters,
// digits and "_", and is no built-in name in any case.
std::optional<std::u16string> UserValueNameFault(std::u16string_view name);

inline bool IsUsableUserValueName(std::u16string_view name) {
  return !UserValueNameFault(name).has_value();
}

}  // namespace nomiku

#endif  // NOMIKU_APP_CORE_USER_VALUE_NAME_H_

// Names of the temporary files a save writes beside the file it replaces.
#ifndef NOMIKU_COMMON_SETTINGS_TEMPORARY_FILE_NAME_H_
#define NOMIKU_COMMON_SETTINGS_TEMPORARY_FILE_NAME_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nomiku {

// `target` + ".~" + the writing process's id in decimal + ".tmp".
std::u16string TemporaryName(std::u16string_view target, std::uint32_t process_id);

// The process id in a file name made by TemporaryName, when `name` is `prefix` (the target's
// file name + ".~") followed by decimal digits and ".tmp"; nothing for any other name.
std::optional<std::uint32_t> TemporaryFileOwner(std::u16string_view name,
                                                std::u16string_view prefix);

}  // namespace nomiku

#endif  // NOMIKU_COMMON_SETTINGS_TEMPORARY_FILE_NAME_H_

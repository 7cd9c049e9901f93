// The check of what was read from an INI file before the store trusts it.
#ifndef NOMIKU_COMMON_SETTINGS_INI_DAMAGE_H_
#define NOMIKU_COMMON_SETTINGS_INI_DAMAGE_H_

#include <string_view>

#include "common/settings/ini_document.h"

namespace nomiku {

// True when the file's bytes cannot be what a store wrote: an empty file (nothing but blanks and
// a byte-order mark), a file that is not text (control characters other than tab and line
// breaks, an odd number of bytes under a UTF-16 mark), or, when `cut_section` is not empty, a
// file whose last section is `cut_section` and whose last line ends without a line break (a
// write cut off in the middle of a line of that section). `document` is the parse of `bytes`.
bool IsDamagedIniFile(std::string_view bytes, IniEncoding encoding, const IniDocument& document,
                      std::u16string_view cut_section);

}  // namespace nomiku

#endif  // NOMIKU_COMMON_SETTINGS_INI_DAMAGE_H_

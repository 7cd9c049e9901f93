// The message shown when the settings file could not be saved.
#ifndef NOMIKU_APP_CORE_SETTINGS_SAVE_MESSAGE_H_
#define NOMIKU_APP_CORE_SETTINGS_SAVE_MESSAGE_H_

#include <string>

#include "common/settings/platform_file.h"

namespace nomiku {

// Names the file and the reason, in Japanese or in English.
std::u16string SettingsSaveFailureText(const std::u16string& path,
                                       const platform_file::FileError& error, bool japanese);

}  // namespace nomiku

#endif  // NOMIKU_APP_CORE_SETTINGS_SAVE_MESSAGE_H_

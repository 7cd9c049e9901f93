// The message shown when the settings file could not be saved.
#ifndef NOMIKU_APP_CORE_SETTINGS_SAVE_MESSAGE_H_
#define NOMIKU_APP_CORE_SETTINGS_SAVE_MESSAGE_H_

#include <string>

#include "common/settings/mem_ini_file.h"
#include "common/settings/platform_file.h"

namespace nomiku {

// Names the file and the reason, in Japanese or in English.
std::u16string SettingsSaveFailureText(const std::u16string& path,
                                       const platform_file::FileError& error, bool japanese);

// What the window says at start about the settings file it found (empty when there is nothing
// to say): a damaged file read from its backup names both files and the kept damaged copy.
std::u16string SettingsStartNoticeText(const std::u16string& path, MemIniFile::StartState state,
                                       const platform_file::FileError& error, bool japanese);

// The question before "すべて削除", with the number of entries (Japanese, as the window is).
std::u16string DeleteAllQuestionText(size_t count);

}  // namespace nomiku

#endif  // NOMIKU_APP_CORE_SETTINGS_SAVE_MESSAGE_H_

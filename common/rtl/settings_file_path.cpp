#include "common/rtl/settings_file_path.h"

#include <windows.h>

#include <stdexcept>

#include "common/rtl/ansi_code_page.h"
#include "common/rtl/environment_text.h"
#include "common/rtl/environment_variable.h"
#include "common/rtl/file_system_queries.h"
#include "common/rtl/library_loading.h"
#include "common/rtl/path_text.h"
#include "common/rtl/unique_handle.h"
#include "common/rtl/windows_version.h"
#include "common/settings/mem_ini_file.h"
#include "common/text/wide_text.h"

namespace nomiku {
namespace {

constexpr char16_t kProbeFileName[] = u"~~temp~~.$$temp$$";
constexpr char16_t kSameDirKey[] = u"inisamedir";

std::u16string AppDataFolder() {
  return FolderFromEnvironmentValue(GetEnvironmentValue(u"APPDATA"));
}

// The user's choice in the maker's shared file to keep this program's settings beside it. A
// shared file that exists but cannot be read (locked, no right) is an error for the caller, not
// a missing file: its choice would otherwise be silently taken as the default.
bool WantsSettingsBesideProgram(const std::u16string& makerFolder, bool sameDirDefault) {
  const MemIniFile common(GetCommonSettingsPath(makerFolder));
  if (common.ReadFailed()) {
    throw std::runtime_error("Cannot open file \"" + ToAnsiCodePage(common.FileName()) + "\".");
  }
  const std::u16string section = ChangeFileExt(ExtractFileName(ModuleFileName(nullptr)), u"");
  return common.ReadBool(section, kSameDirKey, sameDirDefault);
}

// Brings an older settings file to `target`: the nearest parent folder's copy is moved down,
// otherwise the program folder's copy is copied.
void MigrateSettingsFile(const std::u16string& appData, const std::u16string& makerFolder,
                         const std::u16string& local, const std::u16string& target) {
  for (const std::u16string& candidate :
       SettingsMigrationCandidates(appData, makerFolder, ExtractFileName(target))) {
    if (!FileExists(candidate)) continue;
    // The older copy is removed only once it has safely arrived.
    if (::CopyFileW(WidePtr(candidate), WidePtr(target), FALSE)) {
      ::DeleteFileW(WidePtr(candidate));
    }
    return;
  }
  CopyOrMoveFile(local, target, false);
}

}  // namespace

std::u16string GetProgramPath() { return CollapseCurrentFolderSegments(ModuleFileName(nullptr)); }

std::u16string GetSettingsFilePath(bool perFolder, const std::u16string& makerFolder,
                                   bool sameDirDefault) {
  const std::u16string local =
      ExpandUncFileName(ExpandFileName(ChangeFileExt(GetProgramPath(), u".ini")));
  const bool onShare = local.compare(0, 2, u"\\\\") == 0;
  if (!onShare && WindowsMajorVersion() < 6) return local;

  const std::u16string appData = AppDataFolder();
  if (!onShare && WantsSettingsBesideProgram(makerFolder, sameDirDefault) &&
      CanWriteInFolder(ExtractFileDir(local))) {
    return local;
  }

  std::u16string userFolder = makerFolder;
  if (perFolder) userFolder += FolderKey(ExtractFileDir(local)) + u"\\";
  ForceDirectories(appData + userFolder);
  const std::u16string target = appData + userFolder + ExtractFileName(local);
  // A backup beside a missing file is newer than any older copy elsewhere: the store starts
  // from it.
  if (FileExists(target) || FileExists(MemIniFile::BackupPath(target))) return target;
  MigrateSettingsFile(appData, userFolder, local, target);
  return target;
}

std::u16string GetCommonSettingsPath(const std::u16string& makerFolder) {
  return AppDataFolder() + FirstFolderComponent(makerFolder) + u"\\_CommonSetting.ini";
}

bool CanWriteInFolder(const std::u16string& folder) {
  const std::u16string probe = IncludeTrailingBackslash(folder) + kProbeFileName;
  UniqueHandle file(::CreateFileW(WidePtr(probe), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
  const bool created = file.get() != INVALID_HANDLE_VALUE;
  file.reset();
  ::DeleteFileW(WidePtr(probe));
  return created;
}

bool CopyOrMoveFile(const std::u16string& source, const std::u16string& dest, bool move) {
  if (!FileExists(source)) return false;
  if (move) return ::MoveFileW(WidePtr(source), WidePtr(dest)) != 0;
  return ::CopyFileW(WidePtr(source), WidePtr(dest), FALSE) != 0;
}

}  // namespace nomiku

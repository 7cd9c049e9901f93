/*
 * Reads machine-wide registry values and compares them with the program's own paths.
 * IsProtectedFolder gathers folders from two registry views and leaves the decision to
 * IsProtectedInstallation, while HasUninstallEntry compares the recorded install folder itself.
 * Paths are upper-cased on both sides, so that differences in case do not matter.
 */
#include "update/installation_registry.h"

#include <windows.h>

#include <vector>

#include "common/rtl/environment_folders.h"
#include "common/rtl/path_text.h"
#include "common/rtl/path_upper_case.h"
#include "common/rtl/unique_handle.h"
#include "common/text/wide_text.h"
#include "common/vcl/timed_message_dialog.h"
#include "update/update_decision.h"

namespace nomiku {
namespace {

// Asks for the size first, then for the data. A missing value, a type other than the two string
// types, or a failure of either call gives an empty string.
std::u16string ReadRegistryString(HKEY key, const wchar_t* name) {
  DWORD type = 0;
  DWORD size = 0;
  if (::RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ) || size == 0) {
    return std::u16string();
  }
  // The size is in bytes. The extra zeroed element ends the text even if the value was stored
  // without a terminator: 10 bytes make 6 elements, of which 5 are filled.
  std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
  if (::RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()),
                         &size) != ERROR_SUCCESS) {
    return std::u16string();
  }
  return FromWide(buffer.data());
}

// Adds the program-files folders of one registry view; false when its key cannot be opened.
bool ReadProgramFilesFolders(REGSAM view, std::vector<std::u16string>* folders) {
  HKEY rawKey = nullptr;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion", 0,
                      KEY_READ | view, &rawKey) != ERROR_SUCCESS) {
    return false;
  }
  const UniqueRegistryKey key(rawKey);
  for (const wchar_t* name : {L"ProgramFilesDir", L"ProgramFilesDir (x86)", L"ProgramW6432Dir"}) {
    folders->push_back(UpperCase(ReadRegistryString(key.get(), name)));
  }
  return true;
}

}  // namespace

bool IsProtectedFolder(const std::u16string& exePath, const std::u16string& localDll) {
  std::vector<std::u16string> programFiles;
  const bool ownView = ReadProgramFilesFolders(0, &programFiles);
  // In a 32-bit program the first call sees the redirected key and this one the 64-bit key. In a
  // 64-bit program both read the same key, and the folders are listed twice.
  const bool wideView = ReadProgramFilesFolders(KEY_WOW64_64KEY, &programFiles);
  // One readable view is enough; after the message the decision still goes ahead with an empty
  // list.
  if (!ownView && !wideView) {
    TimedMessageDlg(u"Cannot open registry key.", mtError, MsgDlgButtons({mbOK}), nullptr, 0);
  }
  return IsProtectedInstallation(UpperCase(ExtractFileDir(exePath)), UpperCase(localDll),
                                 programFiles, UpperCase(GetWindowsFolder()));
}

bool HasUninstallEntry(const std::u16string& exePath) {
  HKEY rawKey = nullptr;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_READ | KEY_WOW64_32KEY, &rawKey) !=
      ERROR_SUCCESS) {
    return false;
  }
  const UniqueRegistryKey key(rawKey);
  const std::u16string location = ReadRegistryString(key.get(), L"InstallLocation");
  // An empty location counts as no match.
  return !location.empty() && UpperCase(WithoutTrailingBackslash(location, 3)) ==
                                  UpperCase(WithoutTrailingBackslash(ExtractFileDir(exePath), 3));
}

}  // namespace nomiku

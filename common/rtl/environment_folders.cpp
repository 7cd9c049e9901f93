#include "common/rtl/environment_folders.h"

#include <windows.h>
#include <winnetwk.h>

#include "common/rtl/environment_text.h"
#include "common/rtl/environment_variable.h"
#include "common/rtl/system_function.h"
#include "common/rtl/system_random.h"
#include "common/text/wide_text.h"

namespace nomiku {

std::u16string GetTempFolder() { return FolderFromEnvironmentValue(GetEnvironmentValue(u"TEMP")); }

std::u16string GetWindowsFolder() {
  return FolderFromEnvironmentValue(GetEnvironmentValue(u"WINDIR"));
}

std::u16string MakeTempFileName(const std::u16string& prefix, const std::u16string& suffix) {
  const uint32_t tick = ::GetTickCount();
  uint32_t random = 0;
  if (!SystemRandom32(&random)) random = ::GetCurrentProcessId() ^ tick;
  return FormatTempFileName(GetTempFolder(), prefix, tick, static_cast<int>(random & 0xFFu),
                            suffix);
}

std::u16string GetNetworkDriveRemoteName(char16_t driveLetter) {
  // Only a network drive has a remote name; asking the drive type first spares a local drive
  // the loading of the network library.
  const wchar_t root[4] = {static_cast<wchar_t>(driveLetter), L':', L'\\', L'\0'};
  if (::GetDriveTypeW(root) != DRIVE_REMOTE) return std::u16string();
  const wchar_t localName[3] = {static_cast<wchar_t>(driveLetter), L':', L'\0'};
  // Looked up once, on the first network drive; a failed lookup is kept as well.
  static const auto get_connection =
      SystemFunction<decltype(&::WNetGetConnectionW)>(L"mpr.dll", "WNetGetConnectionW");
  if (get_connection == nullptr) return std::u16string();
  wchar_t remoteName[256] = {};
  // Counted in characters with the terminator; a longer remote name makes the call fail and gives
  // "".
  DWORD length = 256;
  if (get_connection(localName, remoteName, &length) != NO_ERROR) return std::u16string();
  return FromWide(remoteName);
}

bool IsJapaneseUserLocale() { return IsJapaneseLocaleId(::GetUserDefaultLCID()); }

}  // namespace nomiku

// The theme selection's view of Windows: the registry's app theme and our style manager.
#include <windows.h>

#include "common/text/wide_text.h"
#include "common/vcl/theme.h"
#include "winui/style_manager.h"

namespace nomiku {
namespace {

constexpr wchar_t kPersonalizeKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize\\";

std::optional<std::uint32_t> ReadAppsUseLightTheme() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kPersonalizeKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
    return std::nullopt;
  DWORD type = 0;
  DWORD data = 0;
  DWORD size = sizeof(data);
  LONG status = RegQueryValueExW(key, L"AppsUseLightTheme", nullptr, &type,
                                 reinterpret_cast<BYTE*>(&data), &size);
  RegCloseKey(key);
  // Only a 32-bit integer value counts; any other kind is an unreadable setting.
  if (status != ERROR_SUCCESS || type != REG_DWORD || size != sizeof(data)) return std::nullopt;
  return data;
}

}  // namespace

ThemePlatform DefaultThemePlatform() {
  ThemePlatform platform;
  platform.style_names = [] { return winui::StyleManager::Instance().StyleNames(); };
  platform.try_set_style = [](const std::u16string& name) {
    return winui::StyleManager::Instance().TrySetStyle(name);
  };
  platform.apps_use_light_theme = ReadAppsUseLightTheme;
  return platform;
}

}  // namespace nomiku

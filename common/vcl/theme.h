// Light or dark look: the choice from the settings' theme ID and the system's app theme, applied
// by switching the style manager to one of the program's styles.
#ifndef NOMIKU_COMMON_VCL_THEME_H_
#define NOMIKU_COMMON_VCL_THEME_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace nomiku {

// Theme ID of the last ApplyTheme call; -1 before the first.
extern int gLastThemeId;
// Whether ApplyTheme has run at all (gLastThemeId alone cannot tell after a call with -1).
extern bool gThemeApplied;
// The variant chosen last (true = dark).
extern bool gDarkActive;
// The style last set successfully, and the names remembered per variant.
extern std::u16string gCurrentStyleName;
extern std::u16string gDarkStyleName;
extern std::u16string gLightStyleName;

// 0 follows the system, 2 is dark, every other value light. Changes the style only on the first
// call and when the variant changes; a repeated ID changes nothing.
void ApplyTheme(int themeId, const std::u16string& darkStyleName,
                const std::u16string& lightStyleName);
// True when the system is set to dark for applications; also stored in gDarkActive.
bool IsSystemDarkMode();
// Sets the dark or light style: the named (or remembered) one if it can be set, else the first
// registered style whose upper-cased name contains DARK or LIGHT and that can be set.
void ApplyStyle(bool dark, std::u16string darkStyleName, std::u16string lightStyleName);

// What the theme selection asks of the system; replaceable for tests.
struct ThemePlatform {
  // The style manager's style names, in its order.
  std::function<std::vector<std::u16string>()> style_names;
  // Sets a style without showing an error; false when it cannot be set.
  std::function<bool(const std::u16string&)> try_set_style;
  // HKCU "...\Themes\Personalize" "AppsUseLightTheme" as an integer; nullopt when the key or
  // the value is missing or the value is not an integer.
  std::function<std::optional<std::uint32_t>()> apps_use_light_theme;
};
// The platform in use; the system's own unless a test replaced it.
ThemePlatform& CurrentThemePlatform();
// The system's own (the Windows registry and the window layer's style manager; elsewhere a
// platform without styles).
ThemePlatform DefaultThemePlatform();

}  // namespace nomiku

#endif  // NOMIKU_COMMON_VCL_THEME_H_

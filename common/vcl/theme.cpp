/*
 * Turns a theme ID into a dark or light variant and switches the style manager to a matching
 * style. ApplyTheme decides whether anything changes, IsSystemDarkMode supplies the variant when
 * the ID follows the system, and ApplyStyle picks the style. Calls to the system go through the
 * replaceable platform record, and the outcome stays in globals without locking.
 */
#include "common/vcl/theme.h"

namespace nomiku {

int gLastThemeId = -1;
bool gThemeApplied = false;
bool gDarkActive = false;
std::u16string gCurrentStyleName = u"Windows";
std::u16string gDarkStyleName;
std::u16string gLightStyleName;

namespace {

constexpr int kThemeFollowSystem = 0;
constexpr int kThemeDark = 2;

std::u16string UpperAscii(std::u16string text) {
  for (char16_t& c : text)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  return text;
}

}  // namespace

ThemePlatform& CurrentThemePlatform() {
  // Built on the first call and handed out by reference, so a platform assigned through it stays
  // in force.
  static ThemePlatform platform = DefaultThemePlatform();
  return platform;
}

void ApplyTheme(int themeId, const std::u16string& darkStyleName,
                const std::u16string& lightStyleName) {
  // gLastThemeId is -1 both before the first call and after a call with the ID -1, so whether a
  // theme was applied at all is kept apart: an ID of -1 on the first call still selects light.
  if (gThemeApplied && themeId == gLastThemeId) return;
  // Saved first because IsSystemDarkMode overwrites gDarkActive; read afterwards, a follow-system
  // call would find no change and skip ApplyStyle.
  bool previous = gDarkActive;
  bool dark = themeId == kThemeFollowSystem ? IsSystemDarkMode() : themeId == kThemeDark;
  gDarkActive = dark;
  if (!gThemeApplied || dark != previous) ApplyStyle(dark, darkStyleName, lightStyleName);
  gThemeApplied = true;
  gLastThemeId = themeId;
}

bool IsSystemDarkMode() {
  bool dark = false;
  const ThemePlatform& platform = CurrentThemePlatform();
  if (platform.apps_use_light_theme) {
    std::optional<std::uint32_t> light = platform.apps_use_light_theme();
    dark = light.has_value() && *light == 0;
  }
  gDarkActive = dark;
  return dark;
}

void ApplyStyle(bool dark, std::u16string darkStyleName, std::u16string lightStyleName) {
  if (darkStyleName.empty()) darkStyleName = gDarkStyleName;
  if (lightStyleName.empty()) lightStyleName = gLightStyleName;
  const std::u16string& wanted = dark ? darkStyleName : lightStyleName;
  const ThemePlatform& platform = CurrentThemePlatform();
  if (!platform.style_names || !platform.try_set_style) return;
  std::vector<std::u16string> names = platform.style_names();

  std::u16string chosen;
  for (const std::u16string& name : names) {
    if (name != wanted) continue;
    if (platform.try_set_style(wanted)) chosen = wanted;
    break;
  }
  // Reached also when the wanted style is registered but could not be set. Case is ignored for
  // ASCII letters, so a style named Carbon Dark matches DARK; one that cannot be set is passed
  // over for the next.
  if (chosen.empty()) {
    const std::u16string keyword = dark ? u"DARK" : u"LIGHT";
    for (const std::u16string& name : names) {
      if (UpperAscii(name).find(keyword) == std::u16string::npos) continue;
      if (platform.try_set_style(name)) {
        chosen = name;
        break;
      }
    }
  }
  if (chosen.empty()) return;
  gCurrentStyleName = chosen;
  (dark ? gDarkStyleName : gLightStyleName) = chosen;
}

}  // namespace nomiku

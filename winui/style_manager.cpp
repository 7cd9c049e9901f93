#include "winui/style_manager.h"

#include <algorithm>
#include <cwchar>
#include <optional>
#include <string_view>

#include "common/text/wide_text.h"

namespace winui {
namespace {

constexpr wchar_t kStyleResourceType[] = L"VCLSTYLE";

// COLORREF keeps red in its lowest byte while Rgb keeps it in the highest, so the bytes are
// swapped: 0x00332211 becomes 0x112233. ToColorRef is the inverse.
Rgb FromColorRef(COLORREF c) {
  return (static_cast<Rgb>(GetRValue(c)) << 16) | (static_cast<Rgb>(GetGValue(c)) << 8) |
         GetBValue(c);
}

Rgb Sys(int index) { return FromColorRef(GetSysColor(index)); }

// The platform look, taken from the system colours at the time of selection.
StyleSheet SystemSheet() {
  StyleSheet s;
  s.name = kSystemStyleName;
  s.window = Sys(COLOR_BTNFACE);
  s.window_text = Sys(COLOR_BTNTEXT);
  s.edit = Sys(COLOR_WINDOW);
  s.edit_text = Sys(COLOR_WINDOWTEXT);
  s.edit_disabled = Sys(COLOR_BTNFACE);
  s.disabled_text = Sys(COLOR_GRAYTEXT);
  s.list = Sys(COLOR_WINDOW);
  s.list_text = Sys(COLOR_WINDOWTEXT);
  s.highlight = Sys(COLOR_HIGHLIGHT);
  s.highlight_text = Sys(COLOR_HIGHLIGHTTEXT);
  s.button = Sys(COLOR_BTNFACE);
  s.button_pressed = Sys(COLOR_BTNSHADOW);
  s.button_text = Sys(COLOR_BTNTEXT);
  s.button_border = Sys(COLOR_BTNSHADOW);
  s.default_border = Sys(COLOR_WINDOWFRAME);
  s.border = Sys(COLOR_BTNSHADOW);
  s.menu = Sys(COLOR_MENU);
  s.menu_text = Sys(COLOR_MENUTEXT);
  s.menu_highlight = Sys(COLOR_HIGHLIGHT);
  s.menu_highlight_text = Sys(COLOR_HIGHLIGHTTEXT);
  s.hint = Sys(COLOR_INFOBK);
  s.hint_text = Sys(COLOR_INFOTEXT);
  s.scroll_track = Sys(COLOR_SCROLLBAR);
  s.scroll_thumb = Sys(COLOR_BTNSHADOW);
  return s;
}

// Gives nullopt both for a resource that can't be found and for a text that doesn't parse. The
// resource bytes belong to the module and are not freed here; they carry no terminator, so the
// length comes from SizeofResource.
std::optional<StyleSheet> LoadSheet(const std::u16string& resource_name) {
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC info = FindResourceW(module, nomiku::WidePtr(resource_name), kStyleResourceType);
  if (!info) return std::nullopt;
  HGLOBAL data = LoadResource(module, info);
  const void* bytes = data ? LockResource(data) : nullptr;
  if (!bytes) return std::nullopt;
  return ParseStyleSheet(
      std::string_view(static_cast<const char*>(bytes), SizeofResource(module, info)));
}

// Windows' high-contrast mode: the system's answer, or where the system keeps no such state of
// its own (Wine answers "off" always), the user's setting as Windows stores it, the flags of
// "Control Panel\Accessibility\HighContrast" in decimal text.
bool HighContrastOn() {
  HIGHCONTRASTW contrast{};
  contrast.cbSize = sizeof(contrast);
  if (SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof(contrast), &contrast, 0) &&
      (contrast.dwFlags & HCF_HIGHCONTRASTON) != 0)
    return true;
  wchar_t flags[16] = {};
  DWORD size = sizeof(flags);
  if (RegGetValueW(HKEY_CURRENT_USER, L"Control Panel\\Accessibility\\HighContrast", L"Flags",
                   RRF_RT_REG_SZ, nullptr, flags, &size) != ERROR_SUCCESS)
    return false;
  return (wcstoul(flags, nullptr, 10) & HCF_HIGHCONTRASTON) != 0;
}

BOOL CALLBACK CollectName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR param) {
  // A numbered resource has an integer in place of the string pointer, so it must be skipped
  // before the name is read. Returning TRUE keeps the enumeration going.
  if (IS_INTRESOURCE(name)) return TRUE;  // styles are named, never numbered
  reinterpret_cast<std::vector<std::u16string>*>(param)->push_back(nomiku::FromWide(name));
  return TRUE;
}

}  // namespace

StyleManager& StyleManager::Instance() {
  static StyleManager manager;
  return manager;
}

StyleManager::StyleManager()
    : active_name_(kSystemStyleName),
      chosen_(SystemSheet()),
      active_(chosen_),
      high_contrast_(HighContrastOn()) {
  LoadResourceStyles();
}

StyleManager::~StyleManager() {
  for (auto& [colour, brush] : brushes_) DeleteObject(brush);
}

void StyleManager::LoadResourceStyles() {
  std::vector<std::u16string> names;
  EnumResourceNamesW(GetModuleHandleW(nullptr), kStyleResourceType, CollectName,
                     reinterpret_cast<LONG_PTR>(&names));
  for (const std::u16string& resource : names) {
    std::optional<StyleSheet> sheet = LoadSheet(resource);
    if (!sheet || sheet->name == kSystemStyleName) continue;
    // When two resources declare the same style name, the first one enumerated wins.
    if (std::find(style_names_.begin(), style_names_.end(), sheet->name) != style_names_.end())
      continue;
    // Both vectors grow together, so one index serves for both; TrySetStyle relies on this to get
    // from a style name to its resource.
    resource_names_.push_back(resource);
    style_names_.push_back(sheet->name);
  }
}

std::vector<std::u16string> StyleManager::StyleNames() const {
  std::vector<std::u16string> names{kSystemStyleName};
  names.insert(names.end(), style_names_.begin(), style_names_.end());
  return names;
}

bool StyleManager::TrySetStyle(const std::u16string& name) {
  std::optional<StyleSheet> sheet;
  if (name == kSystemStyleName) {
    sheet = SystemSheet();
  } else {
    auto it = std::find(style_names_.begin(), style_names_.end(), name);
    if (it == style_names_.end()) return false;
    sheet = LoadSheet(resource_names_[it - style_names_.begin()]);
    if (!sheet || sheet->name != name) return false;
  }
  chosen_ = *sheet;
  active_name_ = name;
  active_ = high_contrast_ ? SystemSheet() : chosen_;
  NotifyWindows();
  return true;
}

void StyleManager::RefreshSystemColours() {
  const bool was_system = SystemStyleActive();
  high_contrast_ = HighContrastOn();
  if (active_name_ == kSystemStyleName) chosen_ = SystemSheet();
  active_ = high_contrast_ ? SystemSheet() : chosen_;
  // A resource style keeps its own colours whatever the system's are.
  if (was_system || SystemStyleActive()) NotifyWindows();
}

void StyleManager::NotifyWindows() {
  for (HWND window : std::vector<HWND>(windows_)) {
    if (IsWindow(window)) SendMessageW(window, kStyleChangedMessage, 0, 0);
  }
}

// Creates a brush on the first request for a colour and returns the same handle afterwards.
// Callers must not delete it; the destructor does.
HBRUSH StyleManager::Brush(Rgb colour) {
  auto it = brushes_.find(colour);
  if (it != brushes_.end()) return it->second;
  HBRUSH brush = CreateSolidBrush(ToColorRef(colour));
  brushes_.emplace(colour, brush);
  return brush;
}

HBRUSH StyleManager::ColorControl(HDC dc, Rgb text, Rgb background) {
  SetTextColor(dc, ToColorRef(text));
  SetBkColor(dc, ToColorRef(background));
  return Brush(background);
}

void StyleManager::RegisterWindow(HWND window) { windows_.push_back(window); }

// Removes every entry of the window, so one call undoes repeated registrations.
void StyleManager::UnregisterWindow(HWND window) {
  windows_.erase(std::remove(windows_.begin(), windows_.end(), window), windows_.end());
}

}  // namespace winui

// The style manager: the platform style "Windows" plus the styles carried as resources of type
// "VCLSTYLE". The active style's colour sheet is what every form and control of this layer
// paints with.
#ifndef NOMIKU_WINUI_STYLE_MANAGER_H_
#define NOMIKU_WINUI_STYLE_MANAGER_H_

#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "winui/style_sheet.h"

namespace winui {

// Name of the platform style, always registered.
inline constexpr char16_t kSystemStyleName[] = u"Windows";

// Sent to every registered window after the active style changed.
inline constexpr UINT kStyleChangedMessage = WM_APP + 0x51;

class StyleManager {
 public:
  static StyleManager& Instance();

  StyleManager(const StyleManager&) = delete;
  StyleManager& operator=(const StyleManager&) = delete;

  // The registered style names: "Windows" first, then the resource styles in resource order.
  std::vector<std::u16string> StyleNames() const;
  // Makes the named style active; false (and no change) when it is unknown or unreadable.
  // Shows nothing.
  bool TrySetStyle(const std::u16string& name);
  // The style chosen last (also while high contrast overrides it).
  const std::u16string& ActiveStyleName() const { return active_name_; }
  // True when the system's colours are painted with: the platform style is chosen, or Windows'
  // high-contrast mode is on, which overrides every style of the program.
  bool SystemStyleActive() const { return high_contrast_ || active_name_ == kSystemStyleName; }
  bool HighContrast() const { return high_contrast_; }
  // The colours to paint with now.
  const StyleSheet& Sheet() const { return active_; }
  // The system's colours or its high-contrast mode changed: takes them up and tells every
  // registered window when what it paints with changed.
  void RefreshSystemColours();
  // A solid brush of that colour, owned by the manager.
  HBRUSH Brush(Rgb colour);
  // Sets a control's text and background colours in `dc` (for WM_CTLCOLOR*); returns the brush
  // of the background.
  HBRUSH ColorControl(HDC dc, Rgb text, Rgb background);

  void RegisterWindow(HWND window);
  void UnregisterWindow(HWND window);

 private:
  StyleManager();
  ~StyleManager();
  void LoadResourceStyles();

  std::vector<std::u16string> resource_names_;  // resource name per registered style
  std::vector<std::u16string> style_names_;     // style name per registered style
  // Tells every registered window that the colours changed.
  void NotifyWindows();

  std::u16string active_name_;
  StyleSheet chosen_;  // the sheet of active_name_
  StyleSheet active_;  // chosen_, or the system's colours in high contrast
  bool high_contrast_ = false;
  std::map<Rgb, HBRUSH> brushes_;
  std::vector<HWND> windows_;
};

// Win32 COLORREF of a sheet colour.
inline COLORREF ToColorRef(Rgb colour) {
  return RGB((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF);
}

}  // namespace winui

#endif  // NOMIKU_WINUI_STYLE_MANAGER_H_

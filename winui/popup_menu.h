// Popup menu of a control: items with captions, optional shortcut keys and click handlers.
#ifndef NOMIKU_WINUI_POPUP_MENU_H_
#define NOMIKU_WINUI_POPUP_MENU_H_

#include <windows.h>

#include <oleacc.h>

#include <memory>
#include <string>
#include <vector>

#include "winui/control.h"

namespace winui {

// A key with modifiers, e.g. {VK_DELETE, true, false, false} for Ctrl+Delete. Text() names it as
// menus show it ("Ctrl+Del").
struct ShortCut {
  UINT key = 0;
  bool ctrl = false;
  bool shift = false;
  bool alt = false;
  bool Empty() const { return key == 0; }
  bool Matches(UINT pressed, bool with_ctrl, bool with_shift, bool with_alt) const {
    return !Empty() && key == pressed && ctrl == with_ctrl && shift == with_shift &&
           alt == with_alt;
  }
  std::u16string Text() const;
};

class TMenuItem : public TObject {
 public:
  TMenuItem(std::u16string name, std::u16string caption, ShortCut shortcut = {});
  const std::u16string& Name() const { return name_; }
  const std::u16string& Caption() const { return caption_; }
  const ShortCut& Shortcut() const { return shortcut_; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  // A check item shows a check mark while it is checked.
  bool Checked() const { return checked_; }
  void SetChecked(bool checked) { checked_ = checked; }
  TNotifyEvent OnClick;

 private:
  std::u16string name_;
  std::u16string caption_;
  ShortCut shortcut_;
  bool enabled_ = true;
  bool checked_ = false;
};

class TPopupMenu : public TObject {
 public:
  explicit TPopupMenu(std::u16string name);
  TMenuItem& Add(std::u16string name, std::u16string caption, ShortCut shortcut = {});
  const std::vector<std::unique_ptr<TMenuItem>>& Items() const { return items_; }

  // Fired just before the menu opens (and before a shortcut is looked up).
  TNotifyEvent OnPopup;

  // Opens the menu at the screen point for the owner window and runs the chosen item.
  void Popup(HWND owner, int x, int y);
  // Runs the item bound to this key, if it is enabled; true when the key belongs to an item.
  bool IsShortCut(UINT key, bool ctrl, bool shift, bool alt);

  // Owner-drawn item painting (routed from the form while the menu is open). Both measure and
  // draw in the system's menu font.
  bool MeasureItem(MEASUREITEMSTRUCT& measure, HWND owner);
  bool DrawItem(const DRAWITEMSTRUCT& item);

 private:
  // The data of an owner-drawn item while the menu is open. It starts with the header through
  // which assistive technology reads an owner-drawn item's text (Windows' menu proxy looks for
  // it at the item data's address, also from another process).
  struct OwnerDrawnItem {
    MSAAMENUINFO accessible;
    std::wstring text;  // what accessible points at: caption, tab, shortcut
    const TMenuItem* item;
  };
  const TMenuItem* OpenItem(ULONG_PTR item_data) const;

  std::u16string name_;
  std::vector<std::unique_ptr<TMenuItem>> items_;
  // Filled while the menu exists (its items point at these), emptied once it is destroyed.
  std::vector<std::unique_ptr<OwnerDrawnItem>> open_items_;
  HFONT menu_font_ = nullptr;  // while the menu is open
};

}  // namespace winui

#endif  // NOMIKU_WINUI_POPUP_MENU_H_

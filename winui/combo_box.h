// Drop-down combo box (an edit part and a list of items).
#ifndef NOMIKU_WINUI_COMBO_BOX_H_
#define NOMIKU_WINUI_COMBO_BOX_H_

#include <string>
#include <vector>

#include "winui/control.h"

namespace winui {

class TComboBox : public TControl {
 public:
  // kDropDown: an edit part and a list, not a tab stop. kChoiceList: a list of fixed choices
  // whose chosen one shows in the closed box (no edit part), a tab stop; its stand-in holds the
  // items and the choice until the real box takes them over.
  enum class Kind { kDropDown, kChoiceList };

  // rect.height is the height of the closed box; the list drops below it. `font` null: the
  // form's font. (The font comes with the creation: a later one makes the box lay itself out
  // again.)
  // The system's box is made when the form has been shown (TControl::CompleteCreation), or when
  // it is first used: its list is a top-level window of its own, the costliest part of the
  // window to make. Until then a stand-in paints the closed box; a click on it opens the list.
  TComboBox(TForm& owner, std::u16string name, int id, DesignRect rect, HFONT font = nullptr,
            Kind kind = Kind::kDropDown);

  int Count() const;
  std::u16string Item(int index) const;
  void Insert(int index, const std::u16string& text);
  void Delete(int index);
  void Clear();
  int ItemIndex() const;
  void SetItemIndex(int index);
  bool DroppedDown() const;
  // Opens the list with the keyboard focus in the box, or closes it. A box with no entries
  // does not open (nor on a click).
  void SetDroppedDown(bool dropped);
  // The edit part takes no typing (for an edit part that another control covers).
  void SetEditReadOnly(bool read_only);
  // Keeps the input method closed while the edit part has the focus.
  void SetImeClosed(bool closed) { ime_closed_ = closed; }

  // Fired when the user types in the edit part or picks an item (the text is then the item).
  TNotifyEvent OnChange;
  // Fired when the list closes without an entry being chosen.
  TNotifyEvent OnCloseUp;

  void HandleCommand(WORD notification) override;
  HBRUSH HandleCtlColor(HDC dc) override;
  bool OwnsWindow(HWND window) const override;

 protected:
  LRESULT ControlProc(UINT message, WPARAM wparam, LPARAM lparam) override;
  void AfterDeferredCreation() override;
  void PaintStandIn(HDC dc, const RECT& client) override;

 private:
  // The closed box's frame and drop-down button in the active style, over what the system drew.
  void PaintStyledParts(HDC dc, const RECT& client, const RECT& button, bool pressed);
  void PaintChoiceStandIn(HDC dc, const RECT& client);
  HWND EditHandle() const;
  static LRESULT CALLBACK EditKeysThunk(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                        UINT_PTR id, DWORD_PTR data);
  void ApplyPickedItem();
  void StyleListOnce();
  void KeepDropDownHeight();

  const Kind kind_;
  // A choice list's items and choice while it is its stand-in.
  std::vector<std::u16string> pending_items_;
  int pending_index_ = -1;
  bool list_styled_ = false;
  bool pick_pending_ = false;
  bool ime_closed_ = false;
  bool edit_read_only_ = false;
  int closed_height_ = 0;     // pixels on the screen
  int drop_down_height_ = 0;  // pixels on the screen, border included
};

}  // namespace winui

#endif  // NOMIKU_WINUI_COMBO_BOX_H_

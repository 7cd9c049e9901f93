// Single-selection list box. A tab stop: Enter and the other keys reach OnKeyDown, a right click
// selects the entry under the pointer before the popup menu opens, and an entry wider than the
// box shows whole in a tip.
#ifndef NOMIKU_WINUI_LIST_BOX_H_
#define NOMIKU_WINUI_LIST_BOX_H_

#include <memory>
#include <string>
#include <vector>

#include "winui/control.h"
#include "winui/list_box_tip.h"

namespace winui {

class TListBox : public TControl {
 public:
  TListBox(TForm& owner, std::u16string name, int id, DesignRect rect, int item_height);

  int Count() const;
  std::u16string Item(int index) const;
  void Insert(int index, const std::u16string& text);
  void Delete(int index);
  void Clear();
  // Replaces every item at once, in time linear in their number (drawn once, at the end).
  void SetItems(const std::vector<std::u16string>& items);
  // -1 when nothing is selected.
  int ItemIndex() const;
  void SetItemIndex(int index);

  // A key pressed while the list has the focus (Enter included); set the key to 0 to take it.
  TKeyEvent OnKeyDown;

  HBRUSH HandleCtlColor(HDC dc) override;
  void HandleCommand(WORD notification) override;
  POINT ContextMenuPoint() const override;
  // The tip goes while the menu is open: it would lie over the menu.
  void BeforePopupMenu() override { tip_->Hide(); }
  // The tip of a cut entry (null until one was needed).
  HWND TipHandle() const { return tip_->Handle(); }

 protected:
  LRESULT ControlProc(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  std::unique_ptr<ListBoxTip> tip_;
};

}  // namespace winui

#endif  // NOMIKU_WINUI_LIST_BOX_H_

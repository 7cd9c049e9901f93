// Single-selection list box.
#ifndef NOMIKU_WINUI_LIST_BOX_H_
#define NOMIKU_WINUI_LIST_BOX_H_

#include <string>

#include "winui/control.h"

namespace winui {

class TListBox : public TControl {
 public:
  TListBox(TForm& owner, std::u16string name, int id, DesignRect rect, int item_height);

  int Count() const;
  // Empty for an index out of range, which looks the same as an item without text.
  std::u16string Item(int index) const;
  // An index of -1 appends; the list is not sorted.
  void Insert(int index, const std::u16string& text);
  void Delete(int index);
  void Clear();
  // -1 when nothing is selected.
  int ItemIndex() const;
  // -1 clears the selection. Setting it from code sends no LBN_SELCHANGE.
  void SetItemIndex(int index);

  HBRUSH HandleCtlColor(HDC dc) override;

 protected:
  LRESULT ControlProc(UINT message, WPARAM wparam, LPARAM lparam) override;
};

}  // namespace winui

#endif  // NOMIKU_WINUI_LIST_BOX_H_

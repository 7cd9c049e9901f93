// The whole text of a list entry that is wider than its list box, shown in a tip laid exactly
// over the entry: while the pointer rests on it, and while it is the selected entry of the
// focused list (for the keyboard).
#ifndef NOMIKU_WINUI_LIST_BOX_TIP_H_
#define NOMIKU_WINUI_LIST_BOX_TIP_H_

#include <windows.h>

#include <string>

namespace winui {

class ListBoxTip {
 public:
  explicit ListBoxTip(HWND list) : list_(list) {}
  ~ListBoxTip();
  ListBoxTip(const ListBoxTip&) = delete;
  ListBoxTip& operator=(const ListBoxTip&) = delete;

  // The pointer moved to a point of the list's client area.
  void PointerAt(POINT client);
  // The pointer left the list.
  void PointerLeft();
  // Shows the tip for the entry `index` when that entry is cut, hides it otherwise.
  void ShowFor(int index);
  void Hide();
  // The tip window (null until it was first needed).
  HWND Handle() const { return tip_; }

 private:
  // The entry's text when it is wider than the room the list gives it; empty otherwise.
  std::u16string CutText(int index) const;
  bool EnsureWindow();

  HWND list_;
  HWND tip_ = nullptr;
  int shown_ = -1;  // the entry whose tip shows
  std::u16string text_;
  bool tracking_leave_ = false;
};

}  // namespace winui

#endif  // NOMIKU_WINUI_LIST_BOX_TIP_H_

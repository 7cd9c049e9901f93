// Push button, painted by the layer in the active style. Never a tab stop, and a click leaves
// the keyboard focus where it was.
//
// The button is a window class of the layer's own rather than the system's "Button": it needs
// none of the system button's text layout or theme data (it paints itself whole), and a window
// of its own class is made in about half the time, which counts for a keypad of forty buttons at
// start-up. It answers BM_CLICK, BM_GETSTATE, BM_SETSTATE and WM_GETDLGCODE and notifies its
// parent with WM_COMMAND / BN_CLICKED as a system push button does. To assistive technology it is
// a push button (WM_GETOBJECT) whose default action clicks it; its name is the caption unless the
// owner gives one that says what the button does.
#ifndef NOMIKU_WINUI_BUTTON_H_
#define NOMIKU_WINUI_BUTTON_H_

#include "winui/control.h"

namespace winui {

class TButton : public TControl {
 public:
  TButton(TForm& owner, std::u16string name, int id, const std::u16string& caption,
          DesignRect rect);
  TNotifyEvent OnClick;

  void HandleCommand(WORD notification) override;
  bool HandleDrawItem(const DRAWITEMSTRUCT& item) override;

 protected:
  LRESULT ControlProc(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  void SetPressed(bool pressed);
  void Paint();
  // Tells the parent of a click, as the system's buttons do.
  void NotifyClick();

  bool pressed_ = false;
  bool mouse_tracking_ = false;
  bool space_down_ = false;
};

}  // namespace winui

#endif  // NOMIKU_WINUI_BUTTON_H_

// Two-state check box (standard "Button" class, auto check box).
#ifndef NOMIKU_WINUI_CHECK_BOX_H_
#define NOMIKU_WINUI_CHECK_BOX_H_

#include "winui/control.h"

namespace winui {

class TCheckBox : public TControl {
 public:
  TCheckBox(TForm& owner, std::u16string name, int id, const std::u16string& caption,
            DesignRect rect);
  bool Checked() const;
  void SetChecked(bool checked);
  // While OnClick runs: whether the keyboard (Space) toggled the box.
  bool ClickedByKeyboard() const { return keyboard_click_; }
  TNotifyEvent OnClick;

  void HandleCommand(WORD notification) override;
  HBRUSH HandleCtlColor(HDC dc) override;

 protected:
  // Paints the whole box in the active style's colours, its square as large as its text.
  LRESULT ControlProc(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  void PaintStyled(HDC dc);
  bool keyboard_click_ = false;
};

}  // namespace winui

#endif  // NOMIKU_WINUI_CHECK_BOX_H_

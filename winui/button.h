// Push button, painted by the layer in the active style. Never a tab stop.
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
};

}  // namespace winui

#endif  // NOMIKU_WINUI_BUTTON_H_

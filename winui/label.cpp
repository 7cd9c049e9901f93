/*
 * Makes a static text whose ampersands show literally, and draws its letters without filling
 * behind them, on the brush the base class returns.
 */
#include "winui/label.h"

#include "winui/style_manager.h"

namespace winui {

TLabel::TLabel(TForm& owner, std::u16string name, int id, const std::u16string& caption,
               DesignRect rect)
    : TControl(owner, std::move(name), id) {
  Create(L"Static", caption, SS_LEFT | SS_NOTIFY | SS_NOPREFIX, 0, rect);
}

HBRUSH TLabel::HandleCtlColor(HDC dc) {
  HBRUSH brush = TControl::HandleCtlColor(dc);
  SetBkMode(dc, TRANSPARENT);
  return brush;
}

}  // namespace winui

#include "winui/button.h"

#include "common/text/wide_text.h"
#include "winui/form.h"
#include "winui/style_manager.h"

namespace winui {

TButton::TButton(TForm& owner, std::u16string name, int id, const std::u16string& caption,
                 DesignRect rect)
    : TControl(owner, std::move(name), id) {
  Create(L"Button", caption, BS_OWNERDRAW, 0, rect);
}

void TButton::HandleCommand(WORD notification) {
  if (notification == BN_CLICKED) Fire(OnClick);
}

LRESULT TButton::ControlProc(UINT message, WPARAM wparam, LPARAM lparam) {
  // A quick second click is a click of its own, not a double-click.
  if (message == WM_LBUTTONDBLCLK) message = WM_LBUTTONDOWN;
  return TControl::ControlProc(message, wparam, lparam);
}

bool TButton::HandleDrawItem(const DRAWITEMSTRUCT& item) {
  StyleManager& styles = StyleManager::Instance();
  const StyleSheet& sheet = styles.Sheet();
  HDC dc = item.hDC;
  RECT r = item.rcItem;
  bool pressed = (item.itemState & ODS_SELECTED) != 0;
  bool disabled = (item.itemState & ODS_DISABLED) != 0;
  bool is_default = owner_.DefaultButton() == this;

  if (styles.SystemStyleActive()) {
    UINT state = DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0);
    if (is_default) {
      FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
      InflateRect(&r, -1, -1);
    }
    DrawFrameControl(dc, &r, DFC_BUTTON, state);
  } else {
    FillRect(dc, &r, styles.Brush(pressed ? sheet.button_pressed : sheet.button));
    FrameRect(dc, &r, styles.Brush(is_default ? sheet.default_border : sheet.button_border));
  }
  std::u16string caption = Text();
  SetBkMode(dc, TRANSPARENT);
  Rgb text_colour = disabled ? sheet.disabled_text : sheet.button_text;
  SetTextColor(dc, ToColorRef(text_colour));
  HGDIOBJ old_font = SelectObject(dc, owner_.Font());
  RECT text_rect = item.rcItem;
  if (pressed) OffsetRect(&text_rect, 1, 1);
  DrawTextW(dc, nomiku::WidePtr(caption), static_cast<int>(caption.size()), &text_rect,
            DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, old_font);
  return true;
}

}  // namespace winui

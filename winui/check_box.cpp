#include "winui/check_box.h"

#include <oleacc.h>

#include <algorithm>

#include "common/text/wide_text.h"
#include "winui/form.h"
#include "winui/style_manager.h"

namespace winui {

TCheckBox::TCheckBox(TForm& owner, std::u16string name, int id, const std::u16string& caption,
                     DesignRect rect)
    : TControl(owner, std::move(name), id) {
  Create(L"Button", caption, BS_AUTOCHECKBOX | WS_TABSTOP, 0, rect);
  // A check box to assistive technology, with its state, toggled by its default action.
  AccessibleInfo& accessible = Accessible();
  accessible.role = ROLE_SYSTEM_CHECKBUTTON;
  accessible.checkable = true;
  accessible.default_action = u"切り替え";
  accessible.action_message = BM_CLICK;
}

bool TCheckBox::Checked() const { return SendMessageW(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED; }

void TCheckBox::SetChecked(bool checked) {
  if (checked == Checked()) return;
  SendMessageW(Handle(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  NotifyWinEvent(EVENT_OBJECT_STATECHANGE, Handle(), OBJID_CLIENT, CHILDID_SELF);
}

void TCheckBox::HandleCommand(WORD notification) {
  if (notification != BN_CLICKED) return;
  NotifyWinEvent(EVENT_OBJECT_STATECHANGE, Handle(), OBJID_CLIENT, CHILDID_SELF);
  Fire(OnClick);
}

LRESULT TCheckBox::ControlProc(UINT message, WPARAM wparam, LPARAM lparam) {
  StyleManager& styles = StyleManager::Instance();
  const bool styled = !styles.SystemStyleActive();
  if (styled && message == WM_PAINT) {
    PAINTSTRUCT paint;
    if (HDC dc = BeginPaint(Handle(), &paint)) {
      PaintStyled(dc);
      EndPaint(Handle(), &paint);
    }
    return 0;
  }
  if (styled && message == WM_ERASEBKGND) return 1;
  // Space toggles the box as the key is released; the click it makes is the keyboard's.
  const bool space_up = message == WM_KEYUP && wparam == VK_SPACE;
  if (space_up) keyboard_click_ = true;
  LRESULT result = TControl::ControlProc(message, wparam, lparam);
  if (space_up) keyboard_click_ = false;
  // The standard box paints these changes at once, in its own look: painted over again.
  bool repaint = message == BM_SETCHECK || message == BM_SETSTATE || message == WM_ENABLE ||
                 message == WM_SETFOCUS || message == WM_KILLFOCUS || message == WM_SETTEXT ||
                 message == WM_UPDATEUISTATE || message == WM_LBUTTONDOWN ||
                 message == WM_LBUTTONUP || message == WM_KEYDOWN || message == WM_KEYUP ||
                 message == WM_CAPTURECHANGED;
  if (styled && repaint) {
    if (HDC dc = GetDC(Handle())) {
      PaintStyled(dc);
      ReleaseDC(Handle(), dc);
    }
  }
  return result;
}

void TCheckBox::PaintStyled(HDC dc) {
  StyleManager& styles = StyleManager::Instance();
  const StyleSheet& sheet = styles.Sheet();
  RECT client;
  GetClientRect(Handle(), &client);
  FillRect(dc, &client, styles.Brush(sheet.window));
  HGDIOBJ old_font =
      SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(Handle(), WM_GETFONT, 0, 0)));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  // The square is as high as the text's capitals and digits with their descent, so it grows with
  // the font and never reaches into the caption.
  int size = std::clamp<int>(metrics.tmHeight - metrics.tmInternalLeading + 2, 8,
                             std::max<int>(8, client.bottom));
  RECT box = {0, (client.bottom - size) / 2, size, (client.bottom - size) / 2 + size};
  const bool enabled = Enabled();
  const bool pressed = (SendMessageW(Handle(), BM_GETSTATE, 0, 0) & BST_PUSHED) != 0;
  FillRect(dc, &box, styles.Brush(pressed ? sheet.button_pressed : sheet.edit));
  FrameRect(dc, &box, styles.Brush(enabled ? sheet.border : sheet.disabled_text));
  if (Checked()) {
    HPEN pen = CreatePen(PS_SOLID, std::max(1, size / 7),
                         ToColorRef(enabled ? sheet.edit_text : sheet.disabled_text));
    HGDIOBJ old_pen = SelectObject(dc, pen);
    POINT mark[3] = {{box.left + size / 4, box.top + size / 2},
                     {box.left + size * 5 / 12, box.top + size * 3 / 4 - 1},
                     {box.left + size * 3 / 4, box.top + size / 4}};
    Polyline(dc, mark, 3);
    SelectObject(dc, old_pen);
    DeleteObject(pen);
  }
  const std::u16string caption = Text();
  const int focus_width = owner_.FocusFrameWidth();
  RECT text = client;
  text.left = box.right + std::max<int>(3, metrics.tmAveCharWidth / 2) + focus_width;
  RECT measured = text;
  DrawTextW(dc, nomiku::WidePtr(caption), static_cast<int>(caption.size()), &measured,
            DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
  text.right = std::min(client.right - focus_width, text.left + (measured.right - measured.left));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, ToColorRef(enabled ? sheet.window_text : sheet.disabled_text));
  DrawTextW(dc, nomiku::WidePtr(caption), static_cast<int>(caption.size()), &text,
            DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  SelectObject(dc, old_font);
  if (Focused()) {
    // The focus cue: a frame in the highlight colour around the caption.
    RECT frame = {text.left - focus_width - 1, std::max<LONG>(0, box.top - focus_width),
                  text.right + focus_width + 1, std::min(client.bottom, box.bottom + focus_width)};
    for (int i = 0; i < focus_width; ++i) {
      FrameRect(dc, &frame, styles.Brush(sheet.highlight));
      InflateRect(&frame, -1, -1);
    }
  }
}

HBRUSH TCheckBox::HandleCtlColor(HDC dc) {
  HBRUSH brush = TControl::HandleCtlColor(dc);
  SetBkMode(dc, TRANSPARENT);
  return brush;
}

}  // namespace winui

/*
 * Leaves state and input to the system's auto check box and paints over it when the system style
 * is not active. The standard handling runs first for every message; after those that can redraw
 * the box, the square and its tick are drawn on top. The tick follows the state held by the
 * control, so no copy is kept here.
 */
#include "winui/check_box.h"

#include <algorithm>

#include "winui/style_manager.h"

namespace winui {

TCheckBox::TCheckBox(TForm& owner, std::u16string name, int id, const std::u16string& caption,
                     DesignRect rect)
    : TControl(owner, std::move(name), id) {
  Create(L"Button", caption, BS_AUTOCHECKBOX | WS_TABSTOP, 0, rect);
}

bool TCheckBox::Checked() const { return SendMessageW(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED; }

void TCheckBox::SetChecked(bool checked) {
  // BM_SETCHECK sends no BN_CLICKED, so a change made in code does not fire OnClick.
  SendMessageW(Handle(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TCheckBox::HandleCommand(WORD notification) {
  if (notification == BN_CLICKED) Fire(OnClick);
}

LRESULT TCheckBox::ControlProc(UINT message, WPARAM wparam, LPARAM lparam) {
  LRESULT result = TControl::ControlProc(message, wparam, lparam);
  bool repaint = message == WM_PAINT || message == BM_SETCHECK || message == BM_SETSTATE ||
                 message == WM_ENABLE || message == WM_SETFOCUS || message == WM_KILLFOCUS;
  StyleManager& styles = StyleManager::Instance();
  if (!repaint || styles.SystemStyleActive()) return result;
  const StyleSheet& sheet = styles.Sheet();
  // GetDC rather than BeginPaint: the standard handling has already validated the update region,
  // and most of these messages are not paint requests.
  HDC dc = GetDC(Handle());
  if (!dc) return result;
  RECT client;
  GetClientRect(Handle(), &client);
  int size = GetSystemMetrics(SM_CXMENUCHECK);
  if (size <= 0 || size > client.bottom) size = client.bottom;
  // Centred vertically: a client height of 17 and a size of 13 give top 2 and bottom 15.
  RECT box = {0, (client.bottom - size) / 2, size, (client.bottom - size) / 2 + size};
  // The standard box may sit a pixel off: clear around it first.
  RECT around = box;
  InflateRect(&around, 2, 2);
  around.left = 0;
  FillRect(dc, &around, styles.Brush(sheet.window));
  bool pressed = SendMessageW(Handle(), BM_GETSTATE, 0, 0) & BST_PUSHED;
  FillRect(dc, &box, styles.Brush(pressed ? sheet.button_pressed : sheet.edit));
  FrameRect(dc, &box, styles.Brush(Enabled() ? sheet.border : sheet.disabled_text));
  if (Checked()) {
    HPEN pen = CreatePen(PS_SOLID, std::max(1, size / 7),
                         ToColorRef(Enabled() ? sheet.edit_text : sheet.disabled_text));
    HGDIOBJ old_pen = SelectObject(dc, pen);
    // With size 13 the tick runs through (3,6), (5,8) and (9,3), relative to the box corner.
    POINT mark[3] = {{box.left + size / 4, box.top + size / 2},
                     {box.left + size * 5 / 12, box.top + size * 3 / 4 - 1},
                     {box.left + size * 3 / 4, box.top + size / 4}};
    Polyline(dc, mark, 3);
    // The pen must be out of the device context before it is deleted.
    SelectObject(dc, old_pen);
    DeleteObject(pen);
  }
  ReleaseDC(Handle(), dc);
  return result;
}

HBRUSH TCheckBox::HandleCtlColor(HDC dc) {
  HBRUSH brush = TControl::HandleCtlColor(dc);
  SetBkMode(dc, TRANSPARENT);
  return brush;
}

}  // namespace winui

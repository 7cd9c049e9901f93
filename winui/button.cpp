#include "winui/button.h"

#include <oleacc.h>
#include <windowsx.h>

#include "common/text/wide_text.h"
#include "winui/form.h"
#include "winui/style_manager.h"

namespace winui {
namespace {

constexpr wchar_t kButtonClassName[] = L"NomikuPushButton";

// Everything the button does is in its ControlProc. No CS_DBLCLKS: a quick second click is a
// click of its own. Should the class fail to register, the buttons are not made, as any control
// whose window cannot be created.

}  // namespace

TButton::TButton(TForm& owner, std::u16string name, int id, const std::u16string& caption,
                 DesignRect rect)
    : TControl(owner, std::move(name), id) {
  static const bool registered = RegisterOwnClass(kButtonClassName);
  (void)registered;
  CreateOwnClass(kButtonClassName, caption, 0, rect);
  // A push button to assistive technology, pressed by its default action.
  AccessibleInfo& accessible = Accessible();
  accessible.role = ROLE_SYSTEM_PUSHBUTTON;
  accessible.default_action = u"押す";
  accessible.action_message = BM_CLICK;
}

void TButton::HandleCommand(WORD notification) {
  if (notification == BN_CLICKED) Fire(OnClick);
}

void TButton::SetPressed(bool pressed) {
  if (pressed == pressed_) return;
  pressed_ = pressed;
  InvalidateRect(Handle(), nullptr, FALSE);
}

void TButton::NotifyClick() {
  HWND parent = GetParent(Handle());
  if (parent)
    SendMessageW(parent, WM_COMMAND, MAKEWPARAM(Id(), BN_CLICKED),
                 reinterpret_cast<LPARAM>(Handle()));
}

void TButton::Paint() {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(Handle(), &paint);
  if (!dc) return;
  DRAWITEMSTRUCT item{};
  item.CtlType = ODT_BUTTON;
  item.CtlID = static_cast<UINT>(Id());
  item.itemAction = ODA_DRAWENTIRE;
  item.itemState =
      (pressed_ ? ODS_SELECTED : 0) | (Enabled() ? 0 : ODS_DISABLED) | (Focused() ? ODS_FOCUS : 0);
  item.hwndItem = Handle();
  item.hDC = dc;
  GetClientRect(Handle(), &item.rcItem);
  HandleDrawItem(item);
  EndPaint(Handle(), &paint);
}

LRESULT TButton::ControlProc(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT:
      Paint();
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the painting covers the whole button
    case WM_NCCALCSIZE:
      // No frame and no scroll bars: the client area is the whole window, as the rectangle
      // passed in already says. Answering here saves the default handling, which under Wine
      // measures the system's non-client fonts again for every window made.
      return 0;
    case WM_LBUTTONDOWN:
      mouse_tracking_ = true;
      SetCapture(Handle());
      SetPressed(true);
      return 0;
    case WM_MOUSEMOVE:
      if (mouse_tracking_) {
        RECT client;
        GetClientRect(Handle(), &client);
        POINT point{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
        SetPressed(PtInRect(&client, point) != FALSE);
      }
      return 0;
    case WM_LBUTTONUP:
      if (mouse_tracking_) {
        mouse_tracking_ = false;
        const bool clicked = pressed_;
        SetPressed(false);
        ReleaseCapture();
        if (clicked) NotifyClick();
      }
      return 0;
    case WM_CAPTURECHANGED:
      if (mouse_tracking_ && reinterpret_cast<HWND>(lparam) != Handle()) {
        mouse_tracking_ = false;
        SetPressed(false);
      }
      return 0;
    case WM_KEYDOWN:
      if (wparam == VK_SPACE && !(lparam & (1 << 30))) {
        space_down_ = true;
        SetPressed(true);
        return 0;
      }
      break;
    case WM_KEYUP:
      if (wparam == VK_SPACE && space_down_) {
        space_down_ = false;
        SetPressed(false);
        NotifyClick();
        return 0;
      }
      break;
    case WM_KILLFOCUS:
      if (space_down_) {
        space_down_ = false;
        SetPressed(false);
      }
      InvalidateRect(Handle(), nullptr, FALSE);
      break;
    case WM_SETFOCUS:
    case WM_ENABLE:
      InvalidateRect(Handle(), nullptr, FALSE);
      break;
    case WM_SETTEXT:
      // A new caption is painted at once.
      InvalidateRect(Handle(), nullptr, FALSE);
      break;
    case WM_GETDLGCODE:
      return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case BM_CLICK:
      if (Enabled()) NotifyClick();
      return 0;
    case BM_GETSTATE:
      return (pressed_ ? BST_PUSHED : 0) | (Focused() ? BST_FOCUS : 0);
    case BM_SETSTATE:
      SetPressed(wparam != 0);
      return 0;
    case BM_SETSTYLE:
      return 0;  // the default button is drawn from the form's choice, not from a style
    default:
      break;
  }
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
  if (item.itemState & ODS_FOCUS) {
    // The focus frame, in the highlight colour only while the key has the focus.
    RECT frame = item.rcItem;
    HBRUSH brush = styles.SystemStyleActive() ? GetSysColorBrush(COLOR_HIGHLIGHT)
                                              : styles.Brush(sheet.highlight);
    for (int i = 0; i < owner_.FocusFrameWidth(); ++i) {
      FrameRect(dc, &frame, brush);
      InflateRect(&frame, -1, -1);
    }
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

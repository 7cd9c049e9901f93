#include "winui/form.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "common/rtl/system_function.h"
#include "common/text/wide_text.h"
#include "winui/application.h"
#include "winui/button.h"
#include "winui/control.h"
#include "winui/popup_menu.h"
#include "winui/style_manager.h"

namespace winui {
namespace {

// The class of every form, which the program that uses the layer names (its build defines
// WINUI_FORM_CLASS_NAME as a narrow string literal).
#ifndef WINUI_FORM_CLASS_NAME
#error "WINUI_FORM_CLASS_NAME is not defined"
#endif
constexpr wchar_t kFormClassName[] = L"" WINUI_FORM_CLASS_NAME;
constexpr DWORD kFormStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD kFormExStyle = WS_EX_CONTROLPARENT | WS_EX_APPWINDOW;

void RegisterFormClass(WNDPROC window_proc) {
  static bool registered = false;
  if (registered) return;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = window_proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hIcon = LoadIconW(wc.hInstance, MAKEINTRESOURCEW(1));
  if (!wc.hIcon) wc.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = kFormClassName;
  RegisterClassExW(&wc);
  registered = true;
}

// EnumThreadWindows callback: collects the hidden popups owned by a window.
BOOL CALLBACK CollectHiddenOwnedPopup(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<std::pair<HWND, std::vector<HWND>*>*>(param);
  if (GetWindow(window, GW_OWNER) == search->first && !IsWindowVisible(window))
    search->second->push_back(window);
  return TRUE;
}

int ScreenDpi() {
  HDC screen = GetDC(nullptr);
  int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

// Windows 10 from 20H1 on and Windows 11 draw the title bar dark when asked through this
// attribute; builds of Windows 10 before 20H1 knew it under the number 19. Older Windows and Wine
// have no such attribute (the call fails and nothing changes). dwmapi.dll is loaded from the
// system folder on the first dark request only.
constexpr DWORD kImmersiveDarkModeAttribute = 20;
constexpr DWORD kImmersiveDarkModeAttributeBefore20H1 = 19;

void SetDarkTitleBar(HWND window, bool dark) {
  using SetAttributeFunc = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);
  static bool asked_dark = false;
  if (!dark && !asked_dark) return;  // never asked for dark: the title bar is light already
  asked_dark = true;
  static const auto set_attribute =
      nomiku::SystemFunction<SetAttributeFunc>(L"dwmapi.dll", "DwmSetWindowAttribute");
  if (!set_attribute) return;
  BOOL value = dark ? TRUE : FALSE;
  if (FAILED(set_attribute(window, kImmersiveDarkModeAttribute, &value, sizeof(value))))
    set_attribute(window, kImmersiveDarkModeAttributeBefore20H1, &value, sizeof(value));
}

// The hint window's frame in the active style (the system draws it in its own colours).
LRESULT CALLBACK HintFrameProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                               DWORD_PTR) {
  if (message == WM_NCDESTROY) RemoveWindowSubclass(window, HintFrameProc, 0);
  LRESULT result = DefSubclassProc(window, message, wparam, lparam);
  StyleManager& styles = StyleManager::Instance();
  if ((message == WM_NCPAINT || message == WM_PAINT) && !styles.SystemStyleActive()) {
    if (HDC dc = GetWindowDC(window)) {
      RECT r;
      GetWindowRect(window, &r);
      OffsetRect(&r, -r.left, -r.top);
      FrameRect(dc, &r, styles.Brush(styles.Sheet().border));
      ReleaseDC(window, dc);
    }
  }
  return result;
}

}  // namespace

TForm::TForm(std::u16string name, const std::u16string& caption, DesignRect client, FontSpec font)
    : name_(std::move(name)), dpi_(ScreenDpi()) {
  RegisterFormClass(StaticWndProc);
  font_ = MakeFont(font);
  RECT frame = {0, 0, Scale(client.width), Scale(client.height)};
  AdjustWindowRectEx(&frame, kFormStyle, FALSE, kFormExStyle);
  handle_ =
      CreateWindowExW(kFormExStyle, kFormClassName, nomiku::WidePtr(caption), kFormStyle,
                      client.left, client.top, frame.right - frame.left, frame.bottom - frame.top,
                      nullptr, nullptr, GetModuleHandleW(nullptr), this);
  if (!handle_) throw std::runtime_error("The window could not be created");
  StyleManager::Instance().RegisterWindow(handle_);
  ApplyStyleColours();
}

TForm::~TForm() {
  StyleManager::Instance().UnregisterWindow(handle_);
  if (IsWindow(handle_)) {
    SetWindowLongPtrW(handle_, GWLP_USERDATA, 0);
    DestroyWindow(handle_);
  }
  if (IsWindow(tooltip_)) DestroyWindow(tooltip_);
  for (HFONT font : extra_fonts_) DeleteObject(font);
}

int TForm::Scale(int design_pixels) const { return MulDiv(design_pixels, dpi_, 96); }

HFONT TForm::MakeFont(const FontSpec& spec) {
  LOGFONTW lf{};
  lf.lfHeight = -Scale(spec.height);
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = spec.charset;
  lf.lfQuality = DEFAULT_QUALITY;
  std::u16string face = spec.face.substr(0, LF_FACESIZE - 1);
  std::copy(face.begin(), face.end(), lf.lfFaceName);
  HFONT font = CreateFontIndirectW(&lf);
  if (!font)
    font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  else
    extra_fonts_.push_back(font);
  return font;
}

RECT TForm::Bounds() const {
  RECT r{};
  if (!IsIconic(handle_) && !IsZoomed(handle_)) {
    GetWindowRect(handle_, &r);
    return r;
  }
  // Minimised (parked at the screen's corner or beside the task bar) or maximised: the place the
  // window goes back to. The placement is in workspace coordinates, which are offset from the
  // screen's by the task bar's room at the top and left of the primary work area.
  WINDOWPLACEMENT placement{};
  placement.length = sizeof(placement);
  if (!GetWindowPlacement(handle_, &placement)) {
    GetWindowRect(handle_, &r);
    return r;
  }
  r = placement.rcNormalPosition;
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  if (GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor))
    OffsetRect(&r, monitor.rcWork.left - monitor.rcMonitor.left,
               monitor.rcWork.top - monitor.rcMonitor.top);
  return r;
}

int TForm::Left() const { return Bounds().left; }
int TForm::Top() const { return Bounds().top; }
int TForm::Width() const {
  RECT r = Bounds();
  return r.right - r.left;
}
int TForm::Height() const {
  RECT r = Bounds();
  return r.bottom - r.top;
}

void TForm::SetBounds(int left, int top, int width, int height) {
  // A window already in place is left alone: a move of a top-level window is a round trip to the
  // window system even when nothing changes (at start-up with no saved position, for one).
  RECT now;
  if (!IsIconic(handle_) && !IsZoomed(handle_) && GetWindowRect(handle_, &now) &&
      now.left == left && now.top == top && now.right - now.left == width &&
      now.bottom - now.top == height)
    return;
  SetWindowPos(handle_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}
void TForm::SetLeft(int left) {
  SetWindowPos(handle_, nullptr, left, Top(), 0, 0, SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE);
}
void TForm::SetTop(int top) {
  SetWindowPos(handle_, nullptr, Left(), top, 0, 0, SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TForm::Show() {
  const bool first = !shown_;
  if (first) {
    shown_ = true;
    DoShow();
  }
  if (first) {
    // Focus cues (the dotted frame of a focused check box) always show, not only once the
    // keyboard has been used.
    SendMessageW(handle_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
  }
  ShowWindow(handle_, SW_SHOW);
  if (first) {
    DoAfterShow();
    // What the first sight of the window does not need (the hint window, the real windows of
    // controls that stand in until then) is made once the window has been painted and the
    // program has waited for input once, which is when the system puts the painting on the
    // screen: a timer's message comes only then.
    SetTimer(handle_, kCompleteStartTimer, USER_TIMER_MINIMUM, nullptr);
  }
  UpdateWindow(handle_);
}

void TForm::CompleteStart() {
  KillTimer(handle_, kCompleteStartTimer);
  for (TControl* control : controls_) control->CompleteCreation();
  CreateHintWindow();
}

void TForm::CreateHintWindow() {
  if (tooltip_) return;
  tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                             WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, handle_, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
  if (!tooltip_) return;
  SendMessageW(tooltip_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  SetWindowSubclass(tooltip_, HintFrameProc, 0, 0);
  const StyleSheet& sheet = StyleManager::Instance().Sheet();
  SendMessageW(tooltip_, TTM_SETTIPBKCOLOR, ToColorRef(sheet.hint), 0);
  SendMessageW(tooltip_, TTM_SETTIPTEXTCOLOR, ToColorRef(sheet.hint_text), 0);
  for (TControl* control : controls_) control->AttachHint();
}

void TForm::SetStayOnTop(bool on_top) {
  const bool topmost = (GetWindowLongPtrW(handle_, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
  if (topmost == on_top) return;
  // Wine moves hidden owned popups (the combo box's list) along with their owner and then links
  // the owner below them, so that it never becomes topmost. They are detached for the change;
  // they raise themselves again whenever they are shown.
  std::vector<HWND> owned;
  std::pair<HWND, std::vector<HWND>*> search(handle_, &owned);
  EnumThreadWindows(GetCurrentThreadId(), CollectHiddenOwnedPopup,
                    reinterpret_cast<LPARAM>(&search));
  for (HWND window : owned) SetWindowLongPtrW(window, GWLP_HWNDPARENT, 0);
  SetWindowPos(handle_, on_top ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  for (HWND window : owned)
    SetWindowLongPtrW(window, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(handle_));
}

void TForm::Close() { SendMessageW(handle_, WM_CLOSE, 0, 0); }

void TForm::AddControl(TControl* control) { controls_.push_back(control); }

void SortByPlace(std::vector<TControl*>& controls) {
  auto place = [](const TControl* control) {
    RECT r{};
    GetWindowRect(control->Handle(), &r);
    return std::pair<LONG, LONG>(r.top, r.left);
  };
  std::stable_sort(controls.begin(), controls.end(),
                   [&](const TControl* a, const TControl* b) { return place(a) < place(b); });
}

void TForm::SetChildOrder(const std::vector<TControl*>& order) {
  HWND previous = HWND_TOP;
  auto place_after = [&](HWND window) {
    SetWindowPos(window, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    previous = window;
  };
  for (TControl* control : order) {
    if (!control->Handle()) continue;
    place_after(control->Handle());
    std::vector<HWND> parts;
    for (HWND child = GetWindow(handle_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
      if (child != control->Handle() && control->OwnsWindow(child)) parts.push_back(child);
    for (HWND part : parts) place_after(part);
  }
}

void TForm::RemoveControl(TControl* control) {
  controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
}

TControl* TForm::FindControl(HWND window) const {
  if (!window) return nullptr;
  for (TControl* control : controls_)
    if (control->OwnsWindow(window)) return control;
  return nullptr;
}

void TForm::NoteFocus(HWND window) {
  // Only a control's own window: the edit part of the history box lies hidden under another
  // control and never gets the focus back.
  TControl* control = FindControl(window);
  if (control && control->Handle() == window) last_focus_ = window;
}

bool TForm::RestoreFocus() {
  if (!last_focus_ || !IsWindow(last_focus_) || !IsWindowVisible(last_focus_) ||
      !IsWindowEnabled(last_focus_))
    return false;
  ::SetFocus(last_focus_);
  return true;
}

void TForm::HandleException() { Application().ShowCurrentException(); }

bool TForm::QueryClose() {
  bool can_close = true;
  DoCloseQuery(can_close);
  return can_close;
}

LRESULT CALLBACK TForm::StaticWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* form = reinterpret_cast<TForm*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    form = static_cast<TForm*>(create->lpCreateParams);
    form->handle_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
  }
  if (!form) return DefWindowProcW(window, message, wparam, lparam);
  // Exceptions never cross the system's frames: they are shown here and the program goes on.
  try {
    return form->WndProc(message, wparam, lparam);
  } catch (...) {
    form->HandleException();
    return DefWindowProcW(window, message, wparam, lparam);
  }
}

LRESULT TForm::WndProc(UINT message, WPARAM wparam, LPARAM lparam) {
  return DefaultHandler(message, wparam, lparam);
}

LRESULT TForm::DefaultHandler(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      // Escape, as the dialog keys pass it on (no control has the cancel identifier).
      if (!lparam && LOWORD(wparam) == IDCANCEL) {
        DoCancel();
        return 0;
      }
      if (lparam) {
        if (TControl* control = FindControl(reinterpret_cast<HWND>(lparam))) {
          control->HandleCommand(HIWORD(wparam));
          return 0;
        }
      }
      break;
    case WM_DRAWITEM: {
      auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lparam);
      if (item->CtlType == ODT_MENU) {
        for (TControl* control : controls_)
          if (control->PopupMenu() && control->PopupMenu()->DrawItem(*item)) return TRUE;
        break;
      }
      if (TControl* control = FindControl(item->hwndItem))
        if (control->HandleDrawItem(*item)) return TRUE;
      break;
    }
    case WM_MEASUREITEM: {
      auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lparam);
      if (measure->CtlType == ODT_MENU) {
        for (TControl* control : controls_)
          if (control->PopupMenu() && control->PopupMenu()->MeasureItem(*measure, handle_))
            return TRUE;
      }
      break;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      return HandleCtlColor(wparam, lparam);
    case WM_ERASEBKGND: {
      RECT r;
      GetClientRect(handle_, &r);
      StyleManager& styles = StyleManager::Instance();
      FillRect(reinterpret_cast<HDC>(wparam), &r, styles.Brush(styles.Sheet().window));
      return 1;
    }
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(font_);
    case WM_CONTEXTMENU:
      ShowContextMenu(reinterpret_cast<HWND>(wparam), lparam);
      return 0;
    case DM_GETDEFID:
      if (default_button_) return MAKELRESULT(default_button_->Id(), DC_HASDEFID);
      return 0;
    // The keyboard focus goes back to the control that had it whenever the window becomes
    // active again or is restored, never staying on the frame, where typing does nothing.
    case WM_ACTIVATE:
      if (LOWORD(wparam) == WA_INACTIVE) {
        NoteFocus(GetFocus());
      } else if (!HIWORD(wparam) && RestoreFocus()) {
        return 0;
      }
      break;
    case WM_SETFOCUS:
      if (!IsIconic(handle_) && RestoreFocus()) return 0;
      break;
    case WM_SIZE:
      if (wparam == SIZE_RESTORED && (GetFocus() == handle_ || !GetFocus()) &&
          GetActiveWindow() == handle_)
        RestoreFocus();
      break;
    case WM_CLOSE:
      if (QueryClose()) DestroyWindow(handle_);
      return 0;
    case WM_QUERYENDSESSION:
      // The close query runs for a shutdown too; if the shutdown does not happen the program
      // goes on and a later close saves again.
      return QueryClose() ? TRUE : FALSE;
    case WM_DESTROY:
      if (Application().MainForm() == this) PostQuitMessage(0);
      break;
    case kStyleChangedMessage:
      ApplyStyleColours();
      return 0;
    // Windows' colours or its high-contrast mode changed while the program runs.
    case WM_SYSCOLORCHANGE:
    case WM_SETTINGCHANGE:
    case WM_THEMECHANGED:
      StyleManager::Instance().RefreshSystemColours();
      break;
    case WM_TIMER:
      if (wparam == kCompleteStartTimer) {
        CompleteStart();
        return 0;
      }
      break;
    default:
      break;
  }
  return DefWindowProcW(handle_, message, wparam, lparam);
}

LRESULT TForm::HandleCtlColor(WPARAM wparam, LPARAM lparam) {
  HDC dc = reinterpret_cast<HDC>(wparam);
  if (TControl* control = FindControl(reinterpret_cast<HWND>(lparam)))
    return reinterpret_cast<LRESULT>(control->HandleCtlColor(dc));
  StyleManager& styles = StyleManager::Instance();
  SetTextColor(dc, ToColorRef(styles.Sheet().window_text));
  SetBkColor(dc, ToColorRef(styles.Sheet().window));
  return reinterpret_cast<LRESULT>(styles.Brush(styles.Sheet().window));
}

void TForm::ShowContextMenu(HWND target, LPARAM position) {
  TControl* control = FindControl(target);
  if (!control || !control->PopupMenu()) return;
  int x = GET_X_LPARAM(position);
  int y = GET_Y_LPARAM(position);
  if (x == -1 && y == -1) {  // from the keyboard
    POINT point = control->ContextMenuPoint();
    x = point.x;
    y = point.y;
  }
  control->BeforePopupMenu();
  control->PopupMenu()->Popup(handle_, x, y);
}

void TForm::ApplyStyleColours() {
  const StyleSheet& sheet = StyleManager::Instance().Sheet();
  SetDarkTitleBar(handle_, sheet.dark);
  if (tooltip_) {
    SendMessageW(tooltip_, TTM_SETTIPBKCOLOR, ToColorRef(sheet.hint), 0);
    SendMessageW(tooltip_, TTM_SETTIPTEXTCOLOR, ToColorRef(sheet.hint_text), 0);
  }
  RedrawWindow(handle_, nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

}  // namespace winui

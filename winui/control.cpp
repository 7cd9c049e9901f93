#include "winui/control.h"

#include <commctrl.h>

#include "common/text/wide_text.h"
#include "winui/form.h"
#include "winui/style_manager.h"

namespace winui {

TControl::TControl(TForm& owner, std::u16string name, int id)
    : owner_(owner), name_(std::move(name)), id_(id) {}

TControl::~TControl() {
  // Without a window the control was never added to the form, so there is nothing to undo.
  if (handle_) {
    // The window may outlive the control: it goes on with the standard handling.
    if (own_class_)
      SetWindowLongPtrW(handle_, GWLP_USERDATA, 0);
    else
      RemoveWindowSubclass(handle_, SubclassThunk, 0);
    owner_.RemoveControl(this);
  }
}

HWND TControl::CreateChildWindow(const wchar_t* window_class, const std::u16string& text,
                                 DWORD style, DWORD ex_style, DesignRect rect, void* param) {
  // For a child window the menu argument carries the control id. A design left of 10 becomes 15 at
  // 144 DPI.
  return CreateWindowExW(
      ex_style, window_class, nomiku::WidePtr(text),
      WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style, owner_.Scale(rect.left),
      owner_.Scale(rect.top), owner_.Scale(rect.width), owner_.Scale(rect.height), owner_.Handle(),
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id_)), GetModuleHandleW(nullptr), param);
}

bool TControl::MakeSubclassedWindow(const wchar_t* window_class, const std::u16string& text,
                                    DWORD style, DWORD ex_style, DesignRect rect, HFONT font) {
  handle_ = CreateChildWindow(window_class, text, style, ex_style, rect, nullptr);
  if (!handle_) return false;
  // No redraw: a new window is painted whole when it is first shown anyway.
  SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font ? font : owner_.Font()), FALSE);
  // Comes last, so that ControlProc sees neither the creation messages nor the first WM_SETFONT.
  SetWindowSubclass(handle_, SubclassThunk, 0, reinterpret_cast<DWORD_PTR>(this));
  return true;
}

void TControl::Create(const wchar_t* window_class, const std::u16string& text, DWORD style,
                      DWORD ex_style, DesignRect rect, HFONT font) {
  // Adding to the form is kept out of MakeSubclassedWindow because CompleteCreation calls that for
  // a control already in the list.
  if (MakeSubclassedWindow(window_class, text, style, ex_style, rect, font))
    owner_.AddControl(this);
}

namespace {

constexpr wchar_t kStandInClassName[] = L"NomikuStandIn";

}  // namespace

bool TControl::RegisterOwnClass(const wchar_t* class_name) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = OwnClassProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = class_name;
  return RegisterClassExW(&wc) != 0;
}

void TControl::CreateDeferred(const wchar_t* window_class, DWORD style, DesignRect rect, HFONT font,
                              DesignRect stand_in, DWORD stand_in_style) {
  static const bool registered = RegisterOwnClass(kStandInClassName);
  (void)registered;
  deferred_ = std::make_unique<DeferredWindow>(DeferredWindow{window_class, style, rect, font});
  CreateOwnClass(kStandInClassName, u"", stand_in_style, stand_in);
  if (!handle_) deferred_.reset();
}

void TControl::CreateOwnClass(const wchar_t* window_class, const std::u16string& text, DWORD style,
                              DesignRect rect) {
  // DefaultProc reads this for messages that arrive while CreateWindowExW is still running.
  own_class_ = true;
  // OwnClassProc ties the window to this control on WM_NCCREATE, from the creation parameter.
  handle_ = CreateChildWindow(window_class, text, style, 0, rect, this);
  if (handle_) owner_.AddControl(this);
}

LRESULT CALLBACK TControl::OwnClassProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* control = reinterpret_cast<TControl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (message == WM_NCCREATE) {
    control = static_cast<TControl*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    if (control) {
      // CreateWindowExW has not returned yet, but DefaultProc needs the handle for this very
      // message.
      control->handle_ = window;
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(control));
    }
  }
  // Taken before WM_NCCREATE, and after the destructor or CompleteCreation has cleared the user
  // data.
  if (!control) return DefWindowProcW(window, message, wparam, lparam);
  return control->Dispatch(window, message, wparam, lparam);
}

LRESULT CALLBACK TControl::SubclassThunk(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                         UINT_PTR, DWORD_PTR data) {
  return reinterpret_cast<TControl*>(data)->Dispatch(window, message, wparam, lparam);
}

LRESULT TControl::Dispatch(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_SETFOCUS) owner_.NoteFocus(window);
  try {
    if (message == WM_GETOBJECT && (accessible_ || !hint_.empty())) {
      AccessibleInfo info = accessible_ ? *accessible_ : AccessibleInfo{};
      // The hint describes the control, unless its name says the same already.
      const std::u16string name = info.name.empty() ? Text() : info.name;
      if (info.description.empty() && name.find(hint_) == std::u16string::npos)
        info.description = hint_;
      if (LRESULT answer = AnswerGetObject(window, wparam, lparam, info)) return answer;
    }
    return deferred_ ? StandInProc(message, wparam, lparam) : ControlProc(message, wparam, lparam);
  } catch (...) {
    owner_.HandleException();
    return DefaultProc(message, wparam, lparam);
  }
}

LRESULT TControl::StandInProc(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      if (HDC dc = BeginPaint(handle_, &paint)) {
        RECT client;
        GetClientRect(handle_, &client);
        PaintStandIn(dc, client);
        EndPaint(handle_, &paint);
      }
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;  // the painting covers the whole stand-in
    case WM_NCCALCSIZE:
      return 0;  // no frame: the client area is the whole window
    default:
      return ControlProc(message, wparam, lparam);
  }
}

bool IsContextMenuKey(UINT message, WPARAM key) {
  if (message == WM_KEYDOWN || message == WM_KEYUP) return key == VK_APPS;
  if (message == WM_SYSKEYDOWN || message == WM_SYSKEYUP)
    return key == VK_F10 && GetKeyState(VK_SHIFT) < 0;
  return false;
}

POINT TControl::ContextMenuPoint() const {
  RECT r{};
  GetWindowRect(handle_, &r);
  return POINT{r.left, r.top};
}

LRESULT TControl::ControlProc(UINT message, WPARAM wparam, LPARAM lparam) {
  // The popup menu opens from the keyboard here, once; the release is taken too, so that the
  // default handling neither opens it again nor starts the menu mode of F10.
  if (popup_menu_ && IsContextMenuKey(message, wparam)) {
    if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN)
      SendMessageW(owner_.Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(handle_),
                   static_cast<LPARAM>(-1));
    return 0;
  }
  if (message == WM_LBUTTONDBLCLK) {
    LRESULT result = DefaultProc(message, wparam, lparam);
    Fire(OnDblClick);
    return result;
  }
  return DefaultProc(message, wparam, lparam);
}

LRESULT TControl::DefaultProc(UINT message, WPARAM wparam, LPARAM lparam) {
  // DefSubclassProc works only inside a subclass chain, which an own-class window does not have.
  if (own_class_) return DefWindowProcW(handle_, message, wparam, lparam);
  return DefSubclassProc(handle_, message, wparam, lparam);
}

void TControl::Fire(const TNotifyEvent& event) {
  if (event) event(*this);
}

// The buffer has room for the terminator, and the copied count, which excludes it, sets the final
// size: for "abc" 4 units are allotted and 3 kept. An empty title or a failed call gives an empty
// string.
std::u16string TControl::Text() const {
  int length = GetWindowTextLengthW(handle_);
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  int copied = GetWindowTextW(handle_, reinterpret_cast<wchar_t*>(text.data()), length + 1);
  text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
  return text;
}

void TControl::SetText(const std::u16string& text) {
  SetWindowTextW(handle_, nomiku::WidePtr(text));
}

bool TControl::Enabled() const { return IsWindowEnabled(handle_) != FALSE; }

void TControl::SetEnabled(bool enabled) { EnableWindow(handle_, enabled ? TRUE : FALSE); }

void TControl::SetFocus() { ::SetFocus(handle_); }

bool TControl::Focused() const { return GetFocus() == handle_; }

AccessibleInfo& TControl::Accessible() {
  if (!accessible_) accessible_ = std::make_unique<AccessibleInfo>();
  return *accessible_;
}

void TControl::SetFont(HFONT font) {
  SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

namespace {

// The tooltip finds a tool by hwnd and uId together, so adding and deleting must build them in the
// same way. TTF_SUBCLASS lets the tooltip watch the control's mouse messages by itself.
TTTOOLINFOW HintToolInfo(HWND form, HWND control) {
  TTTOOLINFOW info{};
  info.cbSize = TTTOOLINFOW_V2_SIZE;
  info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  info.hwnd = form;
  info.uId = reinterpret_cast<UINT_PTR>(control);
  return info;
}

}  // namespace

// The old tool is removed while hint_ still tells whether there was one; AttachHint then adds the
// new one, or nothing when the hint is empty.
void TControl::SetHint(const std::u16string& hint) {
  // Before the form has its hint window, the hint is only kept: the form attaches it later.
  if (HWND tooltip = owner_.Tooltip(); tooltip && !hint_.empty()) {
    TTTOOLINFOW info = HintToolInfo(owner_.Handle(), handle_);
    SendMessageW(tooltip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
  }
  hint_ = hint;
  AttachHint();
}

void TControl::AttachHint() {
  HWND tooltip = owner_.Tooltip();
  if (!tooltip || hint_.empty() || !handle_) return;
  TTTOOLINFOW info = HintToolInfo(owner_.Handle(), handle_);
  info.lpszText = const_cast<wchar_t*>(nomiku::WidePtr(hint_));
  SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
}

HBRUSH TControl::HandleCtlColor(HDC dc) {
  StyleManager& styles = StyleManager::Instance();
  return styles.ColorControl(dc, styles.Sheet().window_text, styles.Sheet().window);
}

void TControl::PaintStyledBorder(Rgb inner) {
  StyleManager& styles = StyleManager::Instance();
  if (!(GetWindowLongPtrW(handle_, GWL_EXSTYLE) & WS_EX_CLIENTEDGE)) return;
  const bool focused = GetFocus() == handle_ || (GetFocus() && IsChild(handle_, GetFocus()));
  // The system's colours keep the system's sunken border, in the highlight colour while the
  // control has the focus: a focus cue that high contrast shows too.
  if (styles.SystemStyleActive() && !focused) return;
  const StyleSheet& sheet = styles.Sheet();
  HDC dc = GetWindowDC(handle_);
  if (!dc) return;
  RECT r;
  GetWindowRect(handle_, &r);
  OffsetRect(&r, -r.left, -r.top);
  if (styles.SystemStyleActive()) {
    HBRUSH highlight = GetSysColorBrush(COLOR_HIGHLIGHT);
    FrameRect(dc, &r, highlight);
    InflateRect(&r, -1, -1);
    FrameRect(dc, &r, highlight);
    ReleaseDC(handle_, dc);
    return;
  }
  // The focus frame: one line, two from 144 DPI on (the border's both lines).
  const int focus_lines = focused ? owner_.FocusFrameWidth() : 0;
  FrameRect(dc, &r, styles.Brush(focused ? sheet.highlight : sheet.border));
  InflateRect(&r, -1, -1);
  FrameRect(dc, &r, styles.Brush(focus_lines >= 2 ? sheet.highlight : inner));
  ReleaseDC(handle_, dc);
}

void TControl::CompleteCreation() {
  if (!deferred_) return;
  // Taken out first: a repeated call then ends at the test above, and Dispatch sends the new
  // window's messages to ControlProc rather than StandInProc.
  const std::unique_ptr<DeferredWindow> deferred = std::move(deferred_);
  HWND stand_in = handle_;
  // Made while the stand-in still stands, so that the form never shows a gap; then it takes the
  // stand-in's place in the order of the siblings (the window above it stays above).
  if (!MakeSubclassedWindow(deferred->window_class.c_str(), u"", deferred->style, 0, deferred->rect,
                            deferred->font)) {
    handle_ = stand_in;  // the stand-in stays, as a control whose window cannot be made
    return;
  }
  HWND above = GetWindow(stand_in, GW_HWNDPREV);
  SetWindowPos(handle_, above ? above : HWND_TOP, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  const bool had_focus = GetFocus() == stand_in;
  if (HWND tooltip = owner_.Tooltip(); tooltip && !hint_.empty()) {
    TTTOOLINFOW info = HintToolInfo(owner_.Handle(), stand_in);
    SendMessageW(tooltip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
  }
  // Untied first, or its destruction messages would reach this control, whose handle_ already
  // names the real window.
  SetWindowLongPtrW(stand_in, GWLP_USERDATA, 0);
  own_class_ = false;
  DestroyWindow(stand_in);
  // Follows the clearing of own_class_, since WM_SETFOCUS runs through DefaultProc, which must now
  // take the subclass path.
  if (had_focus) ::SetFocus(handle_);
  AttachHint();
  AfterDeferredCreation();
}

}  // namespace winui

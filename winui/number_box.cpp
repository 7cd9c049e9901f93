#include "winui/number_box.h"

#include <commctrl.h>
#include <oleacc.h>

#include <algorithm>
#include <string>

#include "common/text/decimal_text.h"
#include "winui/form.h"
#include "winui/style_manager.h"

namespace winui {
namespace {

// Width of the spin buttons at 96 DPI.
constexpr int kSpinDesignWidth = 14;

}  // namespace

TNumberBox::TNumberBox(TForm& owner, std::u16string name, int id, DesignRect rect, int min_value,
                       int max_value, int value)
    : TEdit(owner, std::move(name), id, rect, ES_NUMBER), min_(min_value), max_(max_value) {
  // A tab stop like every edit box (TEdit), so that the keyboard reaches it.
  accepted_text_ = nomiku::DecimalText(std::clamp(value, min_, max_));
  SetText(accepted_text_);
  spin_ = CreateWindowExW(
      0, UPDOWN_CLASSW, L"",
      WS_CHILD | WS_VISIBLE | UDS_ALIGNRIGHT | UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_NOTHOUSANDS, 0,
      0, 0, 0, owner.Handle(), nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!spin_) return;
  SendMessageW(spin_, UDM_SETBUDDY, reinterpret_cast<WPARAM>(Handle()), 0);
  FitSpinToScale(owner, rect);
  SendMessageW(spin_, UDM_SETRANGE32, min_, max_);
  SendMessageW(spin_, UDM_SETPOS32, 0, Value());
  SetWindowSubclass(spin_, SpinThunk, 0, reinterpret_cast<DWORD_PTR>(this));
}

void TNumberBox::FitSpinToScale(TForm& owner, DesignRect rect) {
  // The up-down control sizes itself with a fixed pixel width when it attaches to the box; at a
  // raised resolution the buttons are made as wide as the design says, keeping the overlap the
  // control chose between the box's border and the buttons.
  HWND parent = owner.Handle();
  RECT box;
  RECT spin;
  GetWindowRect(Handle(), &box);
  GetWindowRect(spin_, &spin);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&box), 2);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&spin), 2);
  int overlap = box.right - spin.left;
  int right = owner.Scale(rect.left + rect.width);
  int spin_left = right - owner.Scale(kSpinDesignWidth);
  int height = owner.Scale(rect.height);
  SetWindowPos(spin_, nullptr, spin_left, box.top, right - spin_left, height,
               SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowPos(Handle(), nullptr, box.left, box.top, spin_left + overlap - box.left, height,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

int TNumberBox::Value() const {
  std::u16string text = Text();
  long long value = 0;
  bool any = false;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') break;
    any = true;
    value = value * 10 + (c - u'0');
    if (value > max_) break;
  }
  if (!any) return min_;
  return static_cast<int>(std::clamp<long long>(value, min_, max_));
}

void TNumberBox::SetValue(int value) {
  SetText(nomiku::DecimalText(std::clamp(value, min_, max_)));
  if (spin_) SendMessageW(spin_, UDM_SETPOS32, 0, Value());
}

void TNumberBox::SetEnabled(bool enabled) {
  TEdit::SetEnabled(enabled);
  if (spin_) {
    EnableWindow(spin_, enabled ? TRUE : FALSE);
    InvalidateRect(spin_, nullptr, TRUE);
  }
}

bool TNumberBox::Acceptable(const std::u16string& text) const {
  if (text.size() > nomiku::DecimalText(max_).size()) return false;
  for (char16_t c : text)
    if (c < u'0' || c > u'9') return false;
  if (text.empty()) return true;
  // Below the minimum is allowed while typing (on the way to a larger number); Value() clamps.
  return std::stoi(std::string(text.begin(), text.end())) <= max_;
}

void TNumberBox::HandleCommand(WORD notification) {
  if (notification == EN_CHANGE) {
    std::u16string text = Text();
    if (!Acceptable(text)) {
      // Put back the text as it was, caret at its end; its own change notification reports it.
      MessageBeep(MB_OK);
      SetText(accepted_text_);
      const int end = static_cast<int>(accepted_text_.size());
      SetSelection(end, 0);
      return;
    }
    accepted_text_ = std::move(text);
    spin_changed_ = true;
  }
  TEdit::HandleCommand(notification);
}

bool TNumberBox::ChangedInBox() const { return settling_ || (!spin_pressed_ && Focused()); }

bool TNumberBox::OwnsWindow(HWND window) const {
  return window == Handle() || (spin_ && window == spin_);
}

LRESULT TNumberBox::ControlProc(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_KILLFOCUS) {
    // Leaving the box settles the text on a value in range.
    int value = Value();
    if (Text() != nomiku::DecimalText(value)) {
      settling_ = true;
      SetValue(value);
      settling_ = false;
    }
  }
  return TEdit::ControlProc(message, wparam, lparam);
}

LRESULT CALLBACK TNumberBox::SpinThunk(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                       UINT_PTR, DWORD_PTR data) {
  auto* box = reinterpret_cast<TNumberBox*>(data);
  if (message == WM_GETOBJECT) {
    // Named after the box they change ("表示桁の増減").
    AccessibleInfo info;
    const std::u16string& name = box->Accessible().name;
    info.name = name.empty() ? u"増減" : name + u"の増減";
    info.role = ROLE_SYSTEM_SPINBUTTON;
    if (LRESULT answer = AnswerGetObject(window, wparam, lparam, info)) return answer;
  }
  if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) {
    box->spin_changed_ = false;
    box->spin_pressed_ = true;
  } else if (message == WM_LBUTTONUP) {
    // A click that changed nothing (up at the maximum, down at the minimum) still counts as a
    // use of the box: the change event runs, as for every other click, and its handler decides
    // where the focus goes.
    LRESULT result = DefSubclassProc(window, message, wparam, lparam);
    if (!box->spin_changed_) {
      box->spin_pressed_ = true;  // releasing the capture has ended the press already
      box->Fire(box->OnChange);
    }
    box->spin_changed_ = true;
    box->spin_pressed_ = false;
    return result;
  } else if (message == WM_CAPTURECHANGED) {
    // The press ends also when the buttons lose the mouse without a release.
    box->spin_pressed_ = false;
  }
  if (message == WM_PAINT && !StyleManager::Instance().SystemStyleActive()) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    box->PaintSpin(dc);
    EndPaint(window, &paint);
    return 0;
  }
  if (message == WM_ERASEBKGND && !StyleManager::Instance().SystemStyleActive()) return 1;
  return DefSubclassProc(window, message, wparam, lparam);
}

void TNumberBox::PaintSpin(HDC dc) {
  StyleManager& styles = StyleManager::Instance();
  const StyleSheet& sheet = styles.Sheet();
  RECT r;
  GetClientRect(spin_, &r);
  bool enabled = IsWindowEnabled(spin_) != FALSE;
  FillRect(dc, &r, styles.Brush(enabled ? sheet.button : sheet.edit_disabled));
  FrameRect(dc, &r, styles.Brush(sheet.border));
  int mid = (r.top + r.bottom) / 2;
  RECT line = {r.left + 1, mid, r.right - 1, mid + 1};
  FillRect(dc, &line, styles.Brush(sheet.border));
  HBRUSH arrow_brush = styles.Brush(enabled ? sheet.button_text : sheet.disabled_text);
  HGDIOBJ old_brush = SelectObject(dc, arrow_brush);
  HGDIOBJ old_pen = SelectObject(dc, GetStockObject(NULL_PEN));
  int cx = (r.left + r.right) / 2;
  int half = std::max(2L, (r.right - r.left) / 4);
  int up_cy = (r.top + mid) / 2;
  int down_cy = (mid + r.bottom) / 2;
  POINT up[3] = {{cx - half, up_cy + half / 2 + 1},
                 {cx + half + 1, up_cy + half / 2 + 1},
                 {cx, up_cy - half / 2}};
  POINT down[3] = {{cx - half, down_cy - half / 2},
                   {cx + half + 1, down_cy - half / 2},
                   {cx, down_cy + half / 2 + 1}};
  Polygon(dc, up, 3);
  Polygon(dc, down, 3);
  SelectObject(dc, old_pen);
  SelectObject(dc, old_brush);
}

}  // namespace winui

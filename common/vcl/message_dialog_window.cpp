#include "common/vcl/message_dialog_window.h"

#include <algorithm>
#include <vector>

#include "common/rtl/library_loading.h"
#include "common/text/wide_text.h"
#include "common/vcl/timed_message_dialog.h"

namespace nomiku {
namespace {

// Button ids are this base plus the button kind. Starting at 100 keeps them clear of IDCANCEL (2),
// which Esc sends.
constexpr int kFirstButtonId = 100;

// Sizes in dialog units, converted with the font's average character size.
struct DialogMetrics {
  int unitX;  // average character width
  int unitY;  // character height
  // MulDiv rounds to the nearest pixel: with unitX 7, 50 units are 350 / 4 = 87.5, so 88.
  int X(int dialogUnits) const { return MulDiv(dialogUnits, unitX, 4); }
  int Y(int dialogUnits) const { return MulDiv(dialogUnits, unitY, 8); }
};

LPCWSTR IconOf(TMsgDlgType dlgType) {
  switch (dlgType) {
    case mtWarning:
      return IDI_WARNING;
    case mtError:
      return IDI_ERROR;
    case mtInformation:
      return IDI_INFORMATION;
    case mtConfirmation:
      return IDI_QUESTION;
    default:
      return nullptr;
  }
}

std::u16string ProgramTitle() {
  std::u16string name = ModuleFileName(nullptr);
  name = name.substr(name.find_last_of(u"\\/:") + 1);
  return name.substr(0, name.rfind(u'.'));
}

// The result the Esc key gives: Cancel, else No, else OK; none without them.
int EscapeResult(TMsgDlgButtons buttons) {
  for (int kind : {mbCancel, mbNo, mbOK}) {
    if (HasButton(buttons, kind)) return ModalResultOfButton(kind);
  }
  // mrNone keeps the modal loop running, so Esc then has no effect.
  return mrNone;
}

void RegisterDialogClass() {
  // The static initializer runs once per process, however many dialogs are created.
  static const ATOM atom = [] {
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = ::DefWindowProcW;  // replaced per window in the constructor
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    // A system color used as a class brush has to be given as its index plus one.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kMessageDialogClassName;
    return ::RegisterClassExW(&windowClass);
  }();
  (void)atom;
}

}  // namespace

MessageDialogWindow::MessageDialogWindow(const std::u16string& text, TMsgDlgType dlgType,
                                         TMsgDlgButtons buttons, TMsgDlgBtn defaultButton,
                                         HWND owner, bool japanese)
    : owner_(owner), buttons_(buttons), defaultButton_(defaultButton), japanese_(japanese) {
  RegisterDialogClass();
  caption_ = TypeCaption(dlgType, japanese_);
  if (caption_.empty()) caption_ = ProgramTitle();
  handle_ = ::CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, kMessageDialogClassName,
                              WidePtr(caption_), WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 100, 100,
                              owner, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  if (handle_ == nullptr) return;
  ::SetWindowLongPtrW(handle_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  ::SetWindowLongPtrW(handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WindowProc));
  NONCLIENTMETRICSW metrics = {};
  metrics.cbSize = sizeof(metrics);
  if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
    font_ = ::CreateFontIndirectW(&metrics.lfMessageFont);
  }
  CreateControls(text, dlgType);
}

MessageDialogWindow::~MessageDialogWindow() {
  // The window goes first: its controls still use the font, and the messages sent during
  // destruction still reach this object.
  if (handle_ != nullptr) ::DestroyWindow(handle_);
  if (font_ != nullptr) ::DeleteObject(font_);
}

void MessageDialogWindow::CreateControls(const std::u16string& text, TMsgDlgType dlgType) {
  HFONT font = font_ ? font_ : static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  HDC dc = ::GetDC(handle_);
  HGDIOBJ oldFont = ::SelectObject(dc, font);
  TEXTMETRICW textMetrics = {};
  ::GetTextMetricsW(dc, &textMetrics);
  SIZE alphabet = {};
  ::GetTextExtentPoint32W(dc, L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52,
                          &alphabet);
  const DialogMetrics units{std::max<int>(1, (alphabet.cx / 26 + 1) / 2),
                            std::max<int>(1, textMetrics.tmHeight)};
  RECT textRect = {0, 0, ::GetSystemMetrics(SM_CXSCREEN) / 2, 0};
  ::DrawTextW(dc, WidePtr(text), static_cast<int>(text.size()), &textRect,
              DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
  int buttonTextWidth = 0;
  for (int kind = 0; kind < kButtonKindCount; ++kind) {
    if (!HasButton(buttons_, kind)) continue;
    RECT captionRect = {0, 0, 0, 0};
    ::DrawTextW(dc, WidePtr(ButtonCaption(kind, japanese_)), -1, &captionRect,
                DT_CALCRECT | DT_SINGLELINE);
    buttonTextWidth = std::max<int>(buttonTextWidth, captionRect.right);
  }
  ::SelectObject(dc, oldFont);
  ::ReleaseDC(handle_, dc);

  const int margin = units.X(8);
  const int verticalMargin = units.Y(8);
  const int spacing = units.X(10);
  const int buttonWidth = std::max(units.X(50), buttonTextWidth + units.X(8));
  const int buttonHeight = units.Y(14);
  const int buttonSpacing = units.X(4);
  const HICON icon = IconOf(dlgType) ? ::LoadIconW(nullptr, IconOf(dlgType)) : nullptr;
  const int iconSize = icon ? ::GetSystemMetrics(SM_CXICON) : 0;
  const int textLeft = margin + (icon ? iconSize + spacing : 0);
  int buttonCount = 0;
  for (int kind = 0; kind < kButtonKindCount; ++kind) buttonCount += HasButton(buttons_, kind);
  const int buttonsWidth = buttonCount * buttonWidth + std::max(0, buttonCount - 1) * buttonSpacing;
  const int clientWidth = std::max<int>(textLeft + textRect.right, buttonsWidth) + margin;
  const int bodyHeight = std::max<int>(iconSize, textRect.bottom);
  const int buttonTop = verticalMargin + bodyHeight + units.Y(10);
  const int clientHeight = buttonTop + buttonHeight + verticalMargin;

  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  if (icon) {
    HWND iconControl =
        ::CreateWindowExW(0, L"STATIC", nullptr, WS_CHILD | WS_VISIBLE | SS_ICON, margin,
                          verticalMargin, iconSize, iconSize, handle_, nullptr, instance, nullptr);
    ::SendMessageW(iconControl, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
  }
  HWND label = ::CreateWindowExW(
      0, L"STATIC", WidePtr(text), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, textLeft,
      verticalMargin, textRect.right, textRect.bottom, handle_, nullptr, instance, nullptr);
  ::SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

  int left = (clientWidth - buttonsWidth) / 2;
  for (int kind = 0; kind < kButtonKindCount; ++kind) {
    if (!HasButton(buttons_, kind)) continue;
    const bool isDefault = kind == defaultButton_;
    HWND button = ::CreateWindowExW(
        0, L"BUTTON", WidePtr(ButtonCaption(kind, japanese_)),
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), left,
        buttonTop, buttonWidth, buttonHeight, handle_,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstButtonId + kind)), instance, nullptr);
    ::SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    left += buttonWidth + buttonSpacing;
  }

  RECT frame = {0, 0, clientWidth, clientHeight};
  ::AdjustWindowRectEx(&frame, static_cast<DWORD>(::GetWindowLongPtrW(handle_, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(::GetWindowLongPtrW(handle_, GWL_EXSTYLE)));
  ::SetWindowPos(handle_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// In screen coordinates, and already valid before the dialog is shown, so it can be placed with
// MoveTo first.
RECT MessageDialogWindow::Bounds() const {
  RECT bounds = {};
  ::GetWindowRect(handle_, &bounds);
  return bounds;
}

void MessageDialogWindow::MoveTo(int left, int top) {
  ::SetWindowPos(handle_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int MessageDialogWindow::ShowModal() {
  if (handle_ == nullptr) return mrCancel;
  // An owner that was already disabled is left alone, so that it is not enabled by mistake at the
  // end.
  const bool disableOwner = owner_ != nullptr && ::IsWindowEnabled(owner_);
  if (disableOwner) ::EnableWindow(owner_, FALSE);
  // Clears the result of an earlier run, which would otherwise end the loop before it starts.
  modalResult_ = mrNone;
  ::ShowWindow(handle_, SW_SHOW);
  ::SetForegroundWindow(handle_);
  HWND defaultControl = ::GetDlgItem(handle_, kFirstButtonId + defaultButton_);
  ::SetFocus(defaultControl ? defaultControl : handle_);
  MSG message;
  while (modalResult_ == mrNone) {
    // No window filter, so the thread's other windows keep working while the dialog is open.
    const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) {
      ::PostQuitMessage(static_cast<int>(message.wParam));  // leave the quit to the outer loop
      modalResult_ = mrCancel;
      break;
    }
    // An error from GetMessageW leaves no valid message to dispatch, so the dialog ends as
    // canceled.
    if (got == -1) {
      modalResult_ = mrCancel;
      break;
    }
    // Handles Tab, the arrow keys, Enter and Esc; what it has processed must not be dispatched
    // again.
    if (!::IsDialogMessageW(handle_, &message)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
  }
  // Done before hiding: with the owner still disabled, Windows would activate some other window.
  if (disableOwner) ::EnableWindow(owner_, TRUE);
  ::ShowWindow(handle_, SW_HIDE);
  if (owner_ != nullptr) ::SetActiveWindow(owner_);
  return modalResult_;
}

LRESULT CALLBACK MessageDialogWindow::WindowProc(HWND window, UINT message, WPARAM wParam,
                                                 LPARAM lParam) {
  auto* self = reinterpret_cast<MessageDialogWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) return ::DefWindowProcW(window, message, wParam, lParam);
  return self->HandleMessage(message, wParam, lParam);
}

LRESULT MessageDialogWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (id >= kFirstButtonId && id < kFirstButtonId + kButtonKindCount) {
        const int kind = id - kFirstButtonId;
        // Help leaves the result unset, so the dialog stays open.
        if (kind != mbHelp) modalResult_ = ModalResultOfButton(kind);  // no help to show
      } else if (id == IDCANCEL) {
        // Esc arrives here as IDCANCEL through IsDialogMessageW, even if there is no Cancel
        // button.
        modalResult_ = EscapeResult(buttons_);
      }
      return 0;
    }
    case DM_GETDEFID:
      // IsDialogMessageW asks this to learn which button Enter presses; DefWindowProcW would not
      // name one.
      return MAKELRESULT(kFirstButtonId + defaultButton_, DC_HASDEFID);
    case WM_CLOSE:
      // Not passed on to DefWindowProcW, which would destroy the window while ShowModal still uses
      // it.
      if (modalResult_ == mrNone) modalResult_ = mrCancel;
      return 0;
    case kDialogCountdownMessage:
      ::SetWindowTextW(handle_, WidePtr(CountdownCaption(caption_, static_cast<uint32_t>(wParam))));
      return 0;
    case kDialogExpireMessage:
      // The first result wins: an expiry that arrives after a click does not replace the user's
      // choice.
      if (modalResult_ == mrNone) modalResult_ = static_cast<int>(wParam);
      return 0;
    default:
      return ::DefWindowProcW(handle_, message, wParam, lParam);
  }
}

}  // namespace nomiku

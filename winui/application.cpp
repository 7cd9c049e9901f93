#include "winui/application.h"

#include <commctrl.h>

#include <exception>

#include "common/text/wide_text.h"
#include "winui/form.h"
#include "winui/popup_menu.h"

namespace winui {

TApplication& Application() {
  static TApplication application;
  return application;
}

void TApplication::Initialize() {
  // Pixel sizes are scaled by the system DPI, so the system must not stretch the window.
  if (HMODULE user32 = GetModuleHandleW(L"user32.dll")) {
    using SetAwareFunc = BOOL(WINAPI*)();
    // Looked up at run time, so the program still starts where user32.dll lacks the function.
    auto set_aware = reinterpret_cast<SetAwareFunc>(
        reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDPIAware")));
    if (set_aware) set_aware();
  }
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof(controls);
  controls.dwICC = ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES | ICC_UPDOWN_CLASS;
  InitCommonControlsEx(&controls);
}

bool TApplication::PreprocessMessage(MSG& message) {
  if (!main_form_ || !IsWindow(main_form_->Handle())) return false;
  HWND form = main_form_->Handle();
  if (message.hwnd != form && !IsChild(form, message.hwnd)) return false;
  if (message.message == WM_KEYDOWN && message.wParam == VK_F1 && GetKeyState(VK_CONTROL) >= 0 &&
      GetKeyState(VK_SHIFT) >= 0) {
    try {
      main_form_->Help();
    } catch (...) {
      ShowCurrentException();
    }
    return true;
  }
  if (message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN) {
    bool ctrl = GetKeyState(VK_CONTROL) < 0;
    bool shift = GetKeyState(VK_SHIFT) < 0;
    bool alt = GetKeyState(VK_MENU) < 0;
    // The window's own shortcut keys, wherever the focus is.
    bool taken = false;
    try {
      taken = main_form_->ShortCut(static_cast<UINT>(message.wParam), ctrl, shift, alt);
    } catch (...) {
      ShowCurrentException();
      taken = true;
    }
    if (taken) return true;
    // Shortcut keys of the focused control's popup menu.
    if (TControl* control = main_form_->FindControl(message.hwnd)) {
      if (TPopupMenu* menu = control->PopupMenu()) {
        bool handled = false;
        try {
          handled = menu->IsShortCut(static_cast<UINT>(message.wParam), ctrl, shift, alt);
        } catch (...) {
          ShowCurrentException();
          handled = true;
        }
        if (handled) return true;
      }
    }
  }
  // Dialog keys: Enter clicks the default button, Tab moves between tab stops.
  return IsDialogMessageW(form, &message) != FALSE;
}

void TApplication::Run() {
  if (!main_form_) return;
  main_form_->Show();
  MSG message;
  // The result is 0 for WM_QUIT and -1 on an error; both end the loop.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (PreprocessMessage(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

void TApplication::Minimize() {
  if (main_form_ && IsWindow(main_form_->Handle())) ShowWindow(main_form_->Handle(), SW_MINIMIZE);
}

void TApplication::ShowCurrentException() {
  std::u16string message;
  try {
    // Rethrowing gives access to the current exception's type; with none being handled it would
    // call std::terminate.
    throw;
  } catch (const std::exception& error) {
    message = nomiku::FromUtf8(error.what());
  } catch (...) {
  }
  ShowException(message);
}

void TApplication::ShowException(const std::u16string& message) {
  std::u16string text = message;
  // Compares character codes: "failed" gets a full stop, "failed." and "failed!" stay as they are.
  if (!text.empty() && text.back() > u'.') text += u'.';
  HWND owner = main_form_ && IsWindow(main_form_->Handle()) ? main_form_->Handle() : nullptr;
  MessageBoxW(owner, nomiku::WidePtr(text), nomiku::WidePtr(title_), MB_OK | MB_ICONSTOP);
}

}  // namespace winui

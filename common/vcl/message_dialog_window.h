// The message dialog window: icon and caption by dialog type, the text and a row of buttons.
#ifndef NOMIKU_COMMON_VCL_MESSAGE_DIALOG_WINDOW_H_
#define NOMIKU_COMMON_VCL_MESSAGE_DIALOG_WINDOW_H_

#include <windows.h>

#include <string>

#include "common/vcl/timed_dialog_text.h"

namespace nomiku {

// Messages a countdown sends to the dialog (posted, so that the sender never waits).
inline constexpr UINT kDialogCountdownMessage = WM_APP + 0x41;  // wParam: seconds left
inline constexpr UINT kDialogExpireMessage = WM_APP + 0x42;     // wParam: modal result

class MessageDialogWindow {
 public:
  // Creates the hidden dialog; `owner` may be null. Caption and buttons are English, or
  // Japanese when `japanese`.
  MessageDialogWindow(const std::u16string& text, TMsgDlgType dlgType, TMsgDlgButtons buttons,
                      TMsgDlgBtn defaultButton, HWND owner, bool japanese = false);
  ~MessageDialogWindow();
  MessageDialogWindow(const MessageDialogWindow&) = delete;
  MessageDialogWindow& operator=(const MessageDialogWindow&) = delete;

  HWND Handle() const { return handle_; }
  const std::u16string& Caption() const { return caption_; }
  RECT Bounds() const;
  void MoveTo(int left, int top);

  // Shows the dialog, runs a modal loop until a result is set and hides it again.
  int ShowModal();

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void CreateControls(const std::u16string& text, TMsgDlgType dlgType);

  HWND handle_ = nullptr;
  HWND owner_ = nullptr;
  HFONT font_ = nullptr;
  std::u16string caption_;
  TMsgDlgButtons buttons_;
  TMsgDlgBtn defaultButton_;
  bool japanese_;
  int modalResult_ = mrNone;
};

}  // namespace nomiku

#endif  // NOMIKU_COMMON_VCL_MESSAGE_DIALOG_WINDOW_H_

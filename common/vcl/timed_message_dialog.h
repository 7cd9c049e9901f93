// A modal message dialog that can answer itself with its default button after a countdown.
#ifndef NOMIKU_COMMON_VCL_TIMED_MESSAGE_DIALOG_H_
#define NOMIKU_COMMON_VCL_TIMED_MESSAGE_DIALOG_H_

#include <windows.h>

#include <string>

#include "common/vcl/timed_dialog_text.h"

namespace nomiku {

// Window class of the dialog, for tests and tools that look for it.
inline constexpr wchar_t kMessageDialogClassName[] = L"NomikuMessageDialog";

// Shows the dialog modally and returns the clicked button's modal result, the default button's
// result when the countdown of `seconds` (0: none) ran out, or mrCancel when the window was closed.
// The dialog is placed at the mouse cursor (`atCursor`) or centred over `owner` (null: the
// thread's active window, else the screen), then pulled into a monitor's work area. Caption and
// buttons are English, or Japanese when `japanese`.
int ShowTimedMessageDialog(const std::u16string& text, TMsgDlgType dlgType, TMsgDlgButtons buttons,
                           TMsgDlgBtn defaultButton, HWND owner, unsigned seconds, bool atCursor,
                           bool japanese = false);
// At the mouse cursor, without an owner.
int TimedMessageDlgAtCursor(const std::u16string& text, TMsgDlgType dlgType, TMsgDlgButtons buttons,
                            TMsgDlgBtn defaultButton, unsigned seconds);
// Centred over `owner`; the default button is OK.
int TimedMessageDlg(const std::u16string& text, TMsgDlgType dlgType, TMsgDlgButtons buttons,
                    HWND owner, unsigned seconds);

}  // namespace nomiku

#endif  // NOMIKU_COMMON_VCL_TIMED_MESSAGE_DIALOG_H_

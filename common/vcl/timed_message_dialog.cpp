#include "common/vcl/timed_message_dialog.h"

#include <memory>

#include "common/rtl/environment_folders.h"
#include "common/vcl/form_placement.h"
#include "common/vcl/message_dialog_window.h"
#include "common/vcl/message_dlg_thread.h"

namespace nomiku {
namespace {

void PlaceDialog(MessageDialogWindow& dialog, HWND owner, bool atCursor) {
  const RECT bounds = dialog.Bounds();
  const int width = bounds.right - bounds.left;
  const int height = bounds.bottom - bounds.top;
  if (atCursor) {
    // Zeroed so that a failed cursor query places the dialog at (0, 0) instead of at random
    // coordinates.
    POINT cursor = {};
    ::GetCursorPos(&cursor);
    dialog.MoveTo(cursor.x, cursor.y);
  } else {
    HWND reference = owner != nullptr ? owner : ::GetActiveWindow();
    // The dialog may itself be the active window; centring it over itself would leave it where it
    // is, so the screen is used instead.
    if (reference == dialog.Handle()) reference = nullptr;
    RECT area = {};
    if (reference != nullptr && ::GetWindowRect(reference, &area)) {
      // For an owner spanning 100 to 900 and a dialog 300 wide, left is 100 + (800 - 300) / 2 =
      // 350. A dialog wider than the owner sticks out equally on both sides.
      dialog.MoveTo(area.left + (area.right - area.left - width) / 2,
                    area.top + (area.bottom - area.top - height) / 2);
    } else {
      dialog.MoveTo((::GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                    (::GetSystemMetrics(SM_CYSCREEN) - height) / 2);
    }
  }
  FitToMonitor(dialog.Handle(), -1, -1);
}

}  // namespace

int ShowTimedMessageDialog(const std::u16string& text, TMsgDlgType dlgType, TMsgDlgButtons buttons,
                           TMsgDlgBtn defaultButton, HWND owner, unsigned seconds, bool atCursor,
                           bool japanese) {
  std::u16string dialogText = text;
  if (seconds != 0) dialogText += CountdownNotice(seconds, IsJapaneseUserLocale());
  MessageDialogWindow dialog(dialogText, dlgType, buttons, defaultButton, owner, japanese);
  PlaceDialog(dialog, owner, atCursor);
  std::unique_ptr<TMessageDlgThread> countdown;
  if (seconds != 0) {
    countdown = std::make_unique<TMessageDlgThread>(dialog.Handle(), seconds * 1000u,
                                                    ModalResultOfButton(defaultButton));
    countdown->Start();
  }
  const int result = dialog.ShowModal();
  // The worker is stopped (and waited for) before the dialog it posts to is destroyed.
  countdown.reset();
  return result;
}

int TimedMessageDlgAtCursor(const std::u16string& text, TMsgDlgType dlgType, TMsgDlgButtons buttons,
                            TMsgDlgBtn defaultButton, unsigned seconds) {
  return ShowTimedMessageDialog(text, dlgType, buttons, defaultButton, nullptr, seconds, true);
}

int TimedMessageDlg(const std::u16string& text, TMsgDlgType dlgType, TMsgDlgButtons buttons,
                    HWND owner, unsigned seconds) {
  return ShowTimedMessageDialog(text, dlgType, buttons, mbOK, owner, seconds, false);
}

}  // namespace nomiku

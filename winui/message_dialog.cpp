/*
 * Raises an error box without an owner; MB_TASKMODAL disables the calling thread's top-level
 * windows meanwhile.
 */
#include "winui/message_dialog.h"

#include <windows.h>

#include "common/text/wide_text.h"

namespace winui {

void ShowErrorMessage(const std::u16string& message) {
  MessageBoxW(nullptr, nomiku::WidePtr(message), L"Error", MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

}  // namespace winui

// The platform's message dialog.
#ifndef NOMIKU_WINUI_MESSAGE_DIALOG_H_
#define NOMIKU_WINUI_MESSAGE_DIALOG_H_

#include <string>

namespace winui {

// Shows a message of the error kind with one OK button and waits until it is closed.
void ShowErrorMessage(const std::u16string& message);

}  // namespace winui

#endif  // NOMIKU_WINUI_MESSAGE_DIALOG_H_

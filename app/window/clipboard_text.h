// Putting a text on the clipboard.
#ifndef NOMIKU_APP_WINDOW_CLIPBOARD_TEXT_H_
#define NOMIKU_APP_WINDOW_CLIPBOARD_TEXT_H_

#include <windows.h>

#include <string>

namespace nomiku {

// Replaces the clipboard's content with `text` as Unicode text; false when the clipboard could
// not be opened or the memory not obtained.
bool SetClipboardText(HWND owner, const std::u16string& text);

}  // namespace nomiku

#endif  // NOMIKU_APP_WINDOW_CLIPBOARD_TEXT_H_

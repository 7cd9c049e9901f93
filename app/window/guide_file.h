// The user guide Nomiku.txt beside the program, opened with F1.
#ifndef NOMIKU_APP_WINDOW_GUIDE_FILE_H_
#define NOMIKU_APP_WINDOW_GUIDE_FILE_H_

#include <windows.h>

#include <string>

namespace nomiku {

// The guide's full path: "Nomiku.txt" in the program's folder.
std::u16string GuideFilePath();

// Opens the guide with the program the system has for text files. When the guide is missing or
// cannot be opened, says so in a message box owned by `owner`, naming the path.
void OpenGuideFile(HWND owner);

}  // namespace nomiku

#endif  // NOMIKU_APP_WINDOW_GUIDE_FILE_H_

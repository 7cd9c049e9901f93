// Control identifiers of the main window. Test drivers find the controls by them.
#ifndef NOMIKU_APP_WINDOW_CONTROL_IDS_H_
#define NOMIKU_APP_WINDOW_CONTROL_IDS_H_

#include "product_names.h"

namespace nomiku {

inline constexpr int kIdEditEqu = 1001;
inline constexpr int kIdComboBoxEqu = 1002;
inline constexpr int kIdEditAns = 1003;
inline constexpr int kIdCheckBoxHex = 1004;
inline constexpr int kIdNumberBox1 = 1005;
inline constexpr int kIdListBox1 = 1006;
inline constexpr int kIdButtonEnter = 1007;
inline constexpr int kIdButtonLeft = 1008;
inline constexpr int kIdButtonRight = 1009;
inline constexpr int kIdButtonDel = 1010;
inline constexpr int kIdButtonClear = 1011;  // Button32
inline constexpr int kIdCheckBoxDegrees = 1020;
inline constexpr int kIdComboBoxRounding = 1021;
inline constexpr int kIdLabel1 = 1101;
inline constexpr int kIdLabel3 = 1103;
inline constexpr int kIdLabel4 = 1104;
inline constexpr int kIdLabel5 = 1105;
inline constexpr int kIdStatusLine = 1120;
// Keypad button ButtonN has the identifier kIdKeypadBase + N.
inline constexpr int kIdKeypadBase = 2000;

// The window's class and caption.
inline constexpr wchar_t kMainWindowClass[] = L"" NOMIKU_WINDOW_CLASS;
inline constexpr wchar_t kMainWindowCaption[] = L"Nomiku";

}  // namespace nomiku

#endif  // NOMIKU_APP_WINDOW_CONTROL_IDS_H_

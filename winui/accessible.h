// What assistive technology (screen readers, voice control) learns about a control, served
// through WM_GETOBJECT.
//
// A control answers with the system's own object for its window (the standard proxy, which knows
// the window's place, state, value and neighbours) and puts its own name, description, role and
// default action over it where they are given. oleacc.dll and the COM libraries are loaded only
// when a client first asks.
#ifndef NOMIKU_WINUI_ACCESSIBLE_H_
#define NOMIKU_WINUI_ACCESSIBLE_H_

#include <windows.h>

#include <string>

namespace winui {

struct AccessibleInfo {
  std::u16string name;         // empty: the system's (the window text)
  std::u16string description;  // empty: the system's
  long role = 0;               // ROLE_SYSTEM_*; 0: the system's
  // The default action's text and the message posted to the window to carry it out (0 with an
  // empty text: the system's).
  std::u16string default_action;
  UINT action_message = 0;
  // The key or text typed for the same effect ("Enter", "sqrt()"); empty: the system's.
  std::u16string keyboard_shortcut;
  // A check box: the state says checked while the window answers BM_GETCHECK with BST_CHECKED.
  bool checkable = false;
};

// The answer to WM_GETOBJECT of `window` (its wparam and lparam): the client object described by
// `info`, or 0 when the request is for another object or the object cannot be made (the message
// then goes on to the default handling).
LRESULT AnswerGetObject(HWND window, WPARAM wparam, LPARAM lparam, const AccessibleInfo& info);

// Gives a window that is part of a control (a combo box's edit part, the spin buttons of a number
// box) what assistive technology learns of it, for as long as the window lives.
void DescribeWindowPart(HWND window, const AccessibleInfo& info);

// Tells assistive technology that the value of `window` (an edit box) changed: the value-change
// event, and where the system has UI Automation notifications, one with `text`, so that a
// screen reader speaks it.
void AnnounceValueChange(HWND window, const std::u16string& text);

}  // namespace winui

#endif  // NOMIKU_WINUI_ACCESSIBLE_H_

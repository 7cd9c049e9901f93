// A vertical scroll bar for a list box (the list box of a form or the drop-down list of a combo
// box), painted in the active style.
//
// The system's scroll bar of a list box is drawn by the system in its own colours, outside the
// window's paint messages, so no style can reach it. A list box created without WS_VSCROLL never
// draws one; this bar takes its place: it keeps a strip at the right of the list's non-client
// area, paints it in the active style's colours, and scrolls the list with the standard
// WM_VSCROLL messages when the arrows, the track or the thumb are used with the mouse. The
// wheel and the keyboard scroll the list as before; the bar follows.
#ifndef NOMIKU_WINUI_STYLED_SCROLL_BAR_H_
#define NOMIKU_WINUI_STYLED_SCROLL_BAR_H_

#include <windows.h>

namespace winui {

// Geometry of the bar in pixels, from the top of its strip.
struct ScrollBarLayout {
  bool enabled = false;  // false when every item is visible
  int arrow = 0;         // height of each arrow button
  int thumb_top = 0;
  int thumb_bottom = 0;
};

// The bar's layout for `count` items of which `visible` fit, the first shown being `top`, in a
// strip `width` wide and `height` high.
ScrollBarLayout LayOutScrollBar(int count, int visible, int top, int width, int height);

// Attaches the bar to a list box created without WS_VSCROLL. It lives as long as the window.
void AttachStyledScrollBar(HWND list_box);
// While paused the bar does not follow the list (a bulk change of its items); it catches up
// when the pause ends.
void PauseStyledScrollBar(HWND list_box, bool paused);

}  // namespace winui

#endif  // NOMIKU_WINUI_STYLED_SCROLL_BAR_H_

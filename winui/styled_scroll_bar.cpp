/*
 * Replaces a list box's vertical scroll bar through a window subclass. AttachStyledScrollBar hangs
 * a heap-allocated BarState on the window, and BarProc then cuts a strip off the client area,
 * paints it and turns presses on it into WM_VSCROLL messages. LayOutScrollBar is the one source of
 * geometry, so painting and hit testing agree. After the list has handled a message, Refresh
 * compares fresh measurements with those last painted and repaints on a difference. Measuring
 * sends messages back through the same subclass, so the refreshing flag in BarState has to guard
 * against recursion.
 */
#include "winui/styled_scroll_bar.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>

#include "winui/style_manager.h"

namespace winui {
namespace {

constexpr UINT_PTR kSubclassId = 0x53424152;  // "SBAR"
constexpr UINT_PTR kRepeatTimer = 0x53424152;
constexpr UINT kFirstRepeatDelay = 350;
constexpr UINT kRepeatDelay = 50;

enum class Part { kNone, kUpArrow, kPageUp, kThumb, kPageDown, kDownArrow };

// What the bar showed last, so that it is painted again only when the list moved.
struct BarState {
  // Measure never returns a negative number, so -1 differs from any real reading and the first
  // Refresh always paints.
  int count = -1;
  int visible = -1;
  int top = -1;
  bool refreshing = false;
  bool paused = false;  // a bulk change of the list's items is under way
};

struct ListMetrics {
  int count;
  int visible;
  int top;
};

int StripWidth() { return GetSystemMetrics(SM_CXVSCROLL); }

// LB_ERR is -1, so the clamps turn a failed query into an empty list, and the item height is never
// a zero divisor. Only whole rows count: a client height of 100 with 16-pixel items gives 6
// visible.
ListMetrics Measure(HWND list) {
  RECT client;
  GetClientRect(list, &client);
  int item = static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
  int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
  int top = static_cast<int>(SendMessageW(list, LB_GETTOPINDEX, 0, 0));
  return {std::max(count, 0), std::max(1, static_cast<int>(client.bottom) / std::max(item, 1)),
          std::max(top, 0)};
}

// The strip in window coordinates (for the window DC); its height equals the client height,
// and its y coordinates equal the client's.
RECT StripRect(HWND list) {
  // The client area already excludes the strip, so the strip begins at the client's right edge. dx
  // and dy are the widths of the left and top borders: with a one-pixel border, a client 100 wide
  // and a strip of 17, it spans x 101 to 118.
  RECT client;
  GetClientRect(list, &client);
  RECT window;
  GetWindowRect(list, &window);
  POINT origin{0, 0};
  ClientToScreen(list, &origin);
  int dx = origin.x - window.left;
  int dy = origin.y - window.top;
  return RECT{client.right + dx, dy, client.right + dx + StripWidth(), client.bottom + dy};
}

ScrollBarLayout CurrentLayout(HWND list) {
  RECT strip = StripRect(list);
  ListMetrics m = Measure(list);
  return LayOutScrollBar(m.count, m.visible, m.top, strip.right - strip.left,
                         strip.bottom - strip.top);
}

// The arrows are tested before the enabled flag, so a disabled bar still reports them; Track
// checks the flag itself.
Part PartAt(const ScrollBarLayout& layout, int height, int y) {
  if (y < 0 || y >= height) return Part::kNone;
  if (y < layout.arrow) return Part::kUpArrow;
  if (y >= height - layout.arrow) return Part::kDownArrow;
  if (!layout.enabled) return Part::kNone;
  if (y < layout.thumb_top) return Part::kPageUp;
  if (y >= layout.thumb_bottom) return Part::kPageDown;
  return Part::kThumb;
}

// With a null pen, Polygon leaves out the right and bottom edges, hence the extra pixel on those
// sides. The brush stays the caller's; the old objects are selected back before the DC is
// released.
void FillTriangle(HDC dc, const RECT& box, bool up, HBRUSH brush) {
  int cx = (box.left + box.right) / 2;
  int cy = (box.top + box.bottom) / 2;
  int half = std::max(2, static_cast<int>(box.right - box.left) / 4);
  POINT points[3];
  if (up) {
    points[0] = {cx - half, cy + half / 2 + 1};
    points[1] = {cx + half + 1, cy + half / 2 + 1};
    points[2] = {cx, cy - half / 2};
  } else {
    points[0] = {cx - half, cy - half / 2};
    points[1] = {cx + half + 1, cy - half / 2};
    points[2] = {cx, cy + half / 2 + 1};
  }
  HGDIOBJ old_brush = SelectObject(dc, brush);
  HGDIOBJ old_pen = SelectObject(dc, GetStockObject(NULL_PEN));
  Polygon(dc, points, 3);
  SelectObject(dc, old_pen);
  SelectObject(dc, old_brush);
}

void PaintBar(HWND list, BarState& state) {
  // The messages that measure the list come back through the subclass; they must not paint.
  bool was_refreshing = state.refreshing;
  // Refresh calls in with the flag already set, so the earlier value is put back rather than
  // false.
  state.refreshing = true;
  ListMetrics m = Measure(list);
  state.refreshing = was_refreshing;
  state.count = m.count;
  state.visible = m.visible;
  state.top = m.top;
  RECT strip = StripRect(list);
  int width = strip.right - strip.left;
  int height = strip.bottom - strip.top;
  if (width <= 0 || height <= 0) return;
  ScrollBarLayout layout = LayOutScrollBar(m.count, m.visible, m.top, width, height);
  StyleManager& styles = StyleManager::Instance();
  const StyleSheet& sheet = styles.Sheet();
  // The strip lies outside the client area, which a client DC could not reach.
  HDC dc = GetWindowDC(list);
  if (!dc) return;
  FillRect(dc, &strip, styles.Brush(sheet.scroll_track));
  HBRUSH marks = styles.Brush(layout.enabled ? sheet.scroll_thumb : sheet.disabled_text);
  RECT up = {strip.left, strip.top, strip.right, strip.top + layout.arrow};
  RECT down = {strip.left, strip.bottom - layout.arrow, strip.right, strip.bottom};
  FillTriangle(dc, up, true, marks);
  FillTriangle(dc, down, false, marks);
  if (layout.enabled) {
    int inset = std::max(2, width / 4);
    RECT thumb = {strip.left + inset, strip.top + layout.thumb_top, strip.right - inset,
                  strip.top + layout.thumb_bottom};
    FillRect(dc, &thumb, marks);
  }
  // A list without a client edge (the drop-down list) gets its one-pixel border in the style.
  LONG_PTR ex_style = GetWindowLongPtrW(list, GWL_EXSTYLE);
  if (!(ex_style & WS_EX_CLIENTEDGE) && (GetWindowLongPtrW(list, GWL_STYLE) & WS_BORDER) &&
      !styles.SystemStyleActive()) {
    RECT window;
    GetWindowRect(list, &window);
    OffsetRect(&window, -window.left, -window.top);
    FrameRect(dc, &window, styles.Brush(sheet.border));
  }
  ReleaseDC(list, dc);
}

// Each message sent by Measure ends in another Refresh by way of BarProc. Without the flag that
// would recurse without end.
void Refresh(HWND list, BarState& state) {
  if (state.refreshing || state.paused) return;
  state.refreshing = true;
  ListMetrics m = Measure(list);
  if (m.count != state.count || m.visible != state.visible || m.top != state.top)
    PaintBar(list, state);
  state.refreshing = false;
}

void Scroll(HWND list, WORD code, int position = 0) {
  SendMessageW(list, WM_VSCROLL, MAKEWPARAM(code, static_cast<WORD>(position)), 0);
}

void Act(HWND list, Part part) {
  switch (part) {
    case Part::kUpArrow:
      Scroll(list, SB_LINEUP);
      break;
    case Part::kDownArrow:
      Scroll(list, SB_LINEDOWN);
      break;
    case Part::kPageUp:
      Scroll(list, SB_PAGEUP);
      break;
    case Part::kPageDown:
      Scroll(list, SB_PAGEDOWN);
      break;
    default:
      break;
  }
}

// Follows the mouse from a press on the bar until the button is released: arrows and track
// repeat while held, the thumb follows the pointer. `y` is in client coordinates.
void Track(HWND list, BarState& state, int y) {
  RECT strip = StripRect(list);
  int height = strip.bottom - strip.top;
  ScrollBarLayout layout = CurrentLayout(list);
  Part part = PartAt(layout, height, y);
  if (part == Part::kNone || !layout.enabled) return;
  ListMetrics start = Measure(list);
  // Distance from the thumb's top to the pointer, kept through the drag so that the thumb does not
  // jump on the first move.
  int grab = y - layout.thumb_top;
  int position = start.top;
  // The drop-down list holds the mouse capture while it is open; it gets it back afterwards.
  HWND previous_capture = GetCapture();
  SetCapture(list);
  // The first step happens at once; the timer adds the next after 350 ms, then one every 50 ms.
  if (part != Part::kThumb) {
    Act(list, part);
    SetTimer(list, kRepeatTimer, kFirstRepeatDelay, nullptr);
  }
  Refresh(list, state);
  MSG message;
  // Losing the capture to another window also ends the loop, as does GetMessageW returning zero or
  // an error.
  while (GetCapture() == list && GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (message.hwnd == list && message.message == WM_LBUTTONUP) break;
    if (message.hwnd == list && message.message == WM_MOUSEMOVE) {
      if (part == Part::kThumb) {
        int max_top = start.count - start.visible;
        // The free travel of the thumb, making this the inverse of LayOutScrollBar. For 100 items,
        // 10 visible, width 17 and height 200, the track is 166 and the thumb 17, leaving 149. A
        // thumb 50 pixels below the arrow gives 50 * 90 / 149, so top item 30.
        int track = height - 2 * layout.arrow - (layout.thumb_bottom - layout.thumb_top);
        int thumb_top = GET_Y_LPARAM(message.lParam) - grab - layout.arrow;
        int wanted = track > 0 ? MulDiv(thumb_top, max_top, track) : 0;
        wanted = std::clamp(wanted, 0, max_top);
        if (wanted != position) {
          position = wanted;
          Scroll(list, SB_THUMBTRACK, position);
          Refresh(list, state);
        }
      }
      continue;
    }
    if (message.hwnd == list && message.message == WM_TIMER && message.wParam == kRepeatTimer) {
      // Setting a timer with the same window and id replaces it, which switches from the first
      // delay to the shorter one.
      SetTimer(list, kRepeatTimer, kRepeatDelay, nullptr);
      POINT cursor;
      GetCursorPos(&cursor);
      ScreenToClient(list, &cursor);
      RECT client;
      GetClientRect(list, &client);
      // The layout is taken anew because the thumb moves with each step: paging stops once the
      // thumb reaches the pointer, and resumes only if the pointer is over the starting part
      // again.
      if (cursor.x >= client.right && PartAt(CurrentLayout(list), height, cursor.y) == part)
        Act(list, part);
      Refresh(list, state);
      continue;
    }
    // Escape ends the drag but keeps the position reached; it does not return to the starting one.
    if (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE) break;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  KillTimer(list, kRepeatTimer);
  if (part == Part::kThumb) Scroll(list, SB_THUMBPOSITION, position);
  Scroll(list, SB_ENDSCROLL);
  // Without a previous holder, the capture is released only if the list still has it, so a window
  // that took it meanwhile keeps it.
  if (previous_capture && IsWindow(previous_capture))
    SetCapture(previous_capture);
  else if (GetCapture() == list)
    ReleaseCapture();
  Refresh(list, state);
}

bool InStrip(HWND list, POINT screen) {
  RECT strip = StripRect(list);
  RECT window;
  GetWindowRect(list, &window);
  OffsetRect(&strip, window.left, window.top);
  return PtInRect(&strip, screen) != FALSE;
}

LRESULT CALLBACK BarProc(HWND list, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                         DWORD_PTR data) {
  auto* state = reinterpret_cast<BarState*>(data);
  switch (message) {
    // The default handling takes off the borders first, then the strip comes off what is left. The
    // client width stops at zero in a very narrow window.
    case WM_NCCALCSIZE: {
      LRESULT result = DefSubclassProc(list, message, wparam, lparam);
      RECT* client = wparam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lparam)->rgrc[0]
                            : reinterpret_cast<RECT*>(lparam);
      client->right = std::max(client->left, client->right - StripWidth());
      return result;
    }
    // Paints without comparing, since the frame needs redrawing even when the list has not moved.
    case WM_NCPAINT: {
      LRESULT result = DefSubclassProc(list, message, wparam, lparam);
      PaintBar(list, *state);
      return result;
    }
    // This answer makes the system send presses on the strip as non-client messages with
    // HTVSCROLL, handled below.
    case WM_NCHITTEST: {
      POINT point{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
      if (InStrip(list, point)) return HTVSCROLL;
      break;
    }
    // A quick second click arrives as a double click and must count as another press. Returning
    // here keeps the default scroll handling from running as well.
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
      if (wparam == HTVSCROLL) {
        POINT point{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
        ScreenToClient(list, &point);
        Track(list, *state, point.y);
        return 0;
      }
      break;
    case WM_NCMOUSEMOVE:
    case WM_NCLBUTTONUP:
      if (wparam == HTVSCROLL) return 0;
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // With the mouse captured (the open drop-down list), a press on the bar arrives here.
      RECT client;
      GetClientRect(list, &client);
      int x = GET_X_LPARAM(lparam);
      int y = GET_Y_LPARAM(lparam);
      if (x >= client.right && x < client.right + StripWidth() && y >= 0 && y < client.bottom) {
        Track(list, *state, y);
        return 0;
      }
      break;
    }
    // The state is freed here, so this case must return before the Refresh at the end, which would
    // read it.
    case WM_NCDESTROY: {
      RemoveWindowSubclass(list, BarProc, kSubclassId);
      delete state;
      return DefSubclassProc(list, message, wparam, lparam);
    }
    default:
      break;
  }
  // The list handles the message first, so that Refresh sees the new count and top item.
  LRESULT result = DefSubclassProc(list, message, wparam, lparam);
  // Items added or removed, the list scrolled by keys, wheel or selection: the bar follows.
  if (message != WM_NCHITTEST && message != WM_SETCURSOR && message != WM_GETDLGCODE)
    Refresh(list, *state);
  return result;
}

}  // namespace

ScrollBarLayout LayOutScrollBar(int count, int visible, int top, int width, int height) {
  ScrollBarLayout layout;
  // In a short strip the arrows share the height: width 17 and height 20 give two arrows of 10, no
  // track and a disabled bar.
  layout.arrow = std::max(0, std::min(width, height / 2));
  int track = height - 2 * layout.arrow;
  layout.enabled = count > visible && track > 0;
  if (!layout.enabled) return layout;
  // Above zero here, because an enabled layout has more items than fit; the division below relies
  // on it.
  int max_top = count - visible;
  top = std::clamp(top, 0, max_top);
  // The thumb's share of the track matches the visible share of the items, but is at least 8
  // pixels or half the width. That minimum is capped at the track, since std::clamp needs its
  // lower bound not to exceed the upper.
  int thumb =
      std::clamp(MulDiv(track, visible, count), std::min(track, std::max(8, width / 2)), track);
  layout.thumb_top = layout.arrow + MulDiv(track - thumb, top, max_top);
  layout.thumb_bottom = layout.thumb_top + thumb;
  return layout;
}

// A list without the bar is left alone. The pause is a flag, not a count, so the first call with
// false ends it. WM_NCPAINT still paints during a pause.
void PauseStyledScrollBar(HWND list_box, bool paused) {
  DWORD_PTR data = 0;
  if (!GetWindowSubclass(list_box, BarProc, kSubclassId, &data) || !data) return;
  auto* state = reinterpret_cast<BarState*>(data);
  state->paused = paused;
  if (!paused) Refresh(list_box, *state);
}

void AttachStyledScrollBar(HWND list_box) {
  if (!list_box) return;
  auto* state = new BarState;
  // On success the window owns the state until WM_NCDESTROY; on failure it is still ours to
  // delete.
  if (!SetWindowSubclass(list_box, BarProc, kSubclassId, reinterpret_cast<DWORD_PTR>(state))) {
    delete state;
    return;
  }
  // Forces a new WM_NCCALCSIZE, now seen by BarProc, so that the strip is reserved without waiting
  // for a resize.
  SetWindowPos(list_box, nullptr, 0, 0, 0, 0,
               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace winui

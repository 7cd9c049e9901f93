/*
 * Shows the full text of a list entry too wide for its box, using a tracking tooltip laid over the
 * entry. Pointer moves are turned into an entry index and passed to ShowFor, which also takes an
 * index directly. It measures the entry first and creates the tooltip window only once a cut entry
 * needs it. Hide deactivates the tip but keeps the window for the next use.
 */
#include "winui/list_box_tip.h"

#include <commctrl.h>

#include "common/text/wide_text.h"
#include "winui/style_manager.h"

namespace winui {
namespace {

// Room the list box leaves left of an entry's text, in pixels.
constexpr int kTextIndent = 2;

// The list handle and the id 1 together identify the tool, so every message about it must carry
// the same pair. TTF_TRANSPARENT passes mouse messages on the tip through to the list beneath.
TTTOOLINFOW TipTool(HWND list) {
  TTTOOLINFOW tool{};
  tool.cbSize = TTTOOLINFOW_V2_SIZE;
  tool.uFlags = TTF_TRACK | TTF_ABSOLUTE | TTF_TRANSPARENT;
  tool.hwnd = list;
  tool.uId = 1;
  return tool;
}

}  // namespace

ListBoxTip::~ListBoxTip() {
  // The tip is owned by the list's top-level window and is destroyed along with it, so the handle
  // may already be dead here.
  if (tip_ && IsWindow(tip_)) DestroyWindow(tip_);
}

bool ListBoxTip::EnsureWindow() {
  if (tip_) return true;
  tip_ = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TRANSPARENT, TOOLTIPS_CLASSW, nullptr,
                         WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, 0, 0, 0, 0,
                         GetAncestor(list_, GA_ROOT), nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!tip_) return false;
  SendMessageW(tip_, WM_SETFONT, SendMessageW(list_, WM_GETFONT, 0, 0), FALSE);
  TTTOOLINFOW tool = TipTool(list_);
  tool.lpszText = const_cast<wchar_t*>(L"");
  SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  return true;
}

std::u16string ListBoxTip::CutText(int index) const {
  if (index < 0) return {};
  LRESULT length = SendMessageW(list_, LB_GETTEXTLEN, index, 0);
  if (length == LB_ERR || length == 0) return {};
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  LRESULT copied = SendMessageW(list_, LB_GETTEXT, index, reinterpret_cast<LPARAM>(text.data()));
  if (copied == LB_ERR) return {};
  text.resize(static_cast<size_t>(copied));
  RECT client;
  GetClientRect(list_, &client);
  HDC dc = GetDC(list_);
  if (!dc) return {};
  // A DC from GetDC starts with the system font; measuring needs the list's own.
  HGDIOBJ old_font =
      SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(list_, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32W(dc, nomiku::WidePtr(text), static_cast<int>(text.size()), &size);
  SelectObject(dc, old_font);
  ReleaseDC(list_, dc);
  // With a client width of 100, a text of 98 pixels fits (98 + 2 = 100) and one of 99 is cut.
  return size.cx + kTextIndent > client.right ? text : std::u16string();
}

void ListBoxTip::PointerAt(POINT client) {
  // A leave request is used up by one WM_MOUSELEAVE; PointerLeft clears the flag so that the next
  // move asks again.
  if (!tracking_leave_) {
    TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, list_, 0};
    tracking_leave_ = TrackMouseEvent(&track) != FALSE;
  }
  LRESULT hit = SendMessageW(list_, LB_ITEMFROMPOINT, 0, MAKELPARAM(client.x, client.y));
  // The low word names the nearest entry even for a point outside, so the high word is tested
  // first.
  if (HIWORD(hit) != 0) {
    Hide();
    return;
  }
  ShowFor(LOWORD(hit));
}

void ListBoxTip::PointerLeft() {
  tracking_leave_ = false;
  Hide();
}

void ListBoxTip::ShowFor(int index) {
  if (index == shown_ && tip_ && IsWindowVisible(tip_)) return;
  std::u16string text = CutText(index);
  RECT item{};
  if (text.empty() ||
      SendMessageW(list_, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&item)) == LB_ERR ||
      !EnsureWindow()) {
    Hide();
    return;
  }
  text_ = std::move(text);
  shown_ = index;
  const StyleSheet& sheet = StyleManager::Instance().Sheet();
  SendMessageW(tip_, TTM_SETTIPBKCOLOR, ToColorRef(sheet.hint), 0);
  SendMessageW(tip_, TTM_SETTIPTEXTCOLOR, ToColorRef(sheet.hint_text), 0);
  TTTOOLINFOW tool = TipTool(list_);
  tool.lpszText = const_cast<wchar_t*>(nomiku::WidePtr(text_));
  SendMessageW(tip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
  // The tip's text lies where the entry's text is.
  item.left += kTextIndent;
  MapWindowPoints(list_, nullptr, reinterpret_cast<POINT*>(&item), 2);
  // Grows the text rectangle to the window rectangle around it, margins included.
  SendMessageW(tip_, TTM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&item));
  SendMessageW(tip_, TTM_TRACKPOSITION, 0, MAKELPARAM(item.left, item.top));
  SendMessageW(tip_, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
}

void ListBoxTip::Hide() {
  shown_ = -1;
  if (!tip_) return;
  TTTOOLINFOW tool = TipTool(list_);
  SendMessageW(tip_, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
}

}  // namespace winui

#include "winui/list_box.h"

#include <windowsx.h>

#include "common/text/wide_text.h"
#include "winui/form.h"
#include "winui/style_manager.h"
#include "winui/styled_scroll_bar.h"

namespace winui {

TListBox::TListBox(TForm& owner, std::u16string name, int id, DesignRect rect, int item_height)
    : TControl(owner, std::move(name), id) {
  // No system scroll bar: the styled bar takes its place.
  Create(L"ListBox", u"", LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_TABSTOP, WS_EX_CLIENTEDGE, rect);
  tip_ = std::make_unique<ListBoxTip>(Handle());
  SendMessageW(Handle(), LB_SETITEMHEIGHT, 0, owner.Scale(item_height));
  AttachStyledScrollBar(Handle());
}

int TListBox::Count() const { return static_cast<int>(SendMessageW(Handle(), LB_GETCOUNT, 0, 0)); }

std::u16string TListBox::Item(int index) const {
  LRESULT length = SendMessageW(Handle(), LB_GETTEXTLEN, index, 0);
  if (length == LB_ERR) return {};
  // One extra character, because LB_GETTEXT also writes a terminating null; a three-letter item
  // needs four. The resize below drops it again.
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  LRESULT copied = SendMessageW(Handle(), LB_GETTEXT, index, reinterpret_cast<LPARAM>(text.data()));
  text.resize(copied == LB_ERR ? 0 : static_cast<size_t>(copied));
  return text;
}

void TListBox::Insert(int index, const std::u16string& text) {
  SendMessageW(Handle(), LB_INSERTSTRING, index, reinterpret_cast<LPARAM>(nomiku::WidePtr(text)));
}

void TListBox::Delete(int index) {
  tip_->Hide();
  SendMessageW(Handle(), LB_DELETESTRING, index, 0);
}

void TListBox::Clear() {
  tip_->Hide();
  SendMessageW(Handle(), LB_RESETCONTENT, 0, 0);
}

void TListBox::SetItems(const std::vector<std::u16string>& items) {
  tip_->Hide();
  SendMessageW(Handle(), WM_SETREDRAW, FALSE, 0);
  PauseStyledScrollBar(Handle(), true);
  SendMessageW(Handle(), LB_RESETCONTENT, 0, 0);
  size_t units = 0;
  for (const std::u16string& item : items) units += item.size() + 1;
  SendMessageW(Handle(), LB_INITSTORAGE, items.size(), units * sizeof(wchar_t));
  // Straight to the list box class's own procedure: each message through a subclass costs a
  // property lookup (a server round trip under Wine), and no subclass of the list handles
  // LB_ADDSTRING (the scroll bar catches up below).
  static const WNDPROC list_proc = [] {
    WNDCLASSEXW list_class{};
    list_class.cbSize = sizeof list_class;
    return GetClassInfoExW(nullptr, L"ListBox", &list_class) ? list_class.lpfnWndProc : nullptr;
  }();
  for (const std::u16string& item : items) {
    const auto text = reinterpret_cast<LPARAM>(nomiku::WidePtr(item));
    if (list_proc) {
      CallWindowProcW(list_proc, Handle(), LB_ADDSTRING, 0, text);
    } else {
      SendMessageW(Handle(), LB_ADDSTRING, 0, text);
    }
  }
  SendMessageW(Handle(), WM_SETREDRAW, TRUE, 0);
  InvalidateRect(Handle(), nullptr, TRUE);
  PauseStyledScrollBar(Handle(), false);
}

int TListBox::ItemIndex() const {
  LRESULT index = SendMessageW(Handle(), LB_GETCURSEL, 0, 0);
  return index == LB_ERR ? -1 : static_cast<int>(index);
}

void TListBox::SetItemIndex(int index) { SendMessageW(Handle(), LB_SETCURSEL, index, 0); }

HBRUSH TListBox::HandleCtlColor(HDC dc) {
  StyleManager& styles = StyleManager::Instance();
  return styles.ColorControl(dc, styles.Sheet().list_text, styles.Sheet().list);
}

void TListBox::HandleCommand(WORD notification) {
  // An entry chosen with the keyboard shows whole, as under the pointer.
  if (notification == LBN_SELCHANGE && Focused()) tip_->ShowFor(ItemIndex());
}

POINT TListBox::ContextMenuPoint() const {
  // From the keyboard: below the selected entry while it is in sight.
  RECT item{};
  RECT client{};
  GetClientRect(Handle(), &client);
  int index = ItemIndex();
  if (index >= 0 &&
      SendMessageW(Handle(), LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&item)) != LB_ERR &&
      item.bottom > 0 && item.bottom <= client.bottom) {
    POINT point{item.left, item.bottom};
    ClientToScreen(Handle(), &point);
    return point;
  }
  return TControl::ContextMenuPoint();
}

LRESULT TListBox::ControlProc(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_NCPAINT: {
      LRESULT result = DefaultProc(message, wparam, lparam);
      PaintStyledBorder(StyleManager::Instance().Sheet().list);
      return result;
    }
    case WM_GETDLGCODE: {
      // Enter belongs to the list (the key handler), not to the window's default button.
      LRESULT code = DefaultProc(message, wparam, lparam);
      auto* queued = reinterpret_cast<const MSG*>(lparam);
      if (queued && queued->message == WM_KEYDOWN && queued->wParam == VK_RETURN && OnKeyDown)
        code |= DLGC_WANTMESSAGE;
      return code;
    }
    case WM_KEYDOWN:
      if (OnKeyDown) {
        WORD key = static_cast<WORD>(wparam);
        OnKeyDown(*this, key, false);
        if (key == 0) return 0;
      }
      break;
    case WM_RBUTTONDOWN: {
      // The entry under the pointer is the one the popup menu acts on; none below the last.
      LRESULT hit = SendMessageW(Handle(), LB_ITEMFROMPOINT, 0, lparam);
      SetItemIndex(HIWORD(hit) == 0 ? static_cast<int>(LOWORD(hit)) : -1);
      break;
    }
    case WM_MOUSEMOVE:
      tip_->PointerAt(POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
      break;
    case WM_MOUSELEAVE:
      tip_->PointerLeft();
      break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      // The border shows the focus.
      if (message == WM_KILLFOCUS) tip_->Hide();
      LRESULT result = TControl::ControlProc(message, wparam, lparam);
      RedrawWindow(Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
      return result;
    }
    case WM_VSCROLL:
    case WM_MOUSEWHEEL:
      tip_->Hide();
      break;
    default:
      break;
  }
  return TControl::ControlProc(message, wparam, lparam);
}

}  // namespace winui

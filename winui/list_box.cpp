/*
 * Wraps the system list box: the wrapper keeps no copy of the items, so each call is a message to
 * the window, which holds the texts and the selection. Colours come from the active style sheet
 * whenever the box asks for them, and the border is repainted over the system's own.
 */
#include "winui/list_box.h"

#include "common/text/wide_text.h"
#include "winui/form.h"
#include "winui/style_manager.h"
#include "winui/styled_scroll_bar.h"

namespace winui {

TListBox::TListBox(TForm& owner, std::u16string name, int id, DesignRect rect, int item_height)
    : TControl(owner, std::move(name), id) {
  // No system scroll bar: the styled bar takes its place.
  Create(L"ListBox", u"", LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, WS_EX_CLIENTEDGE, rect);
  // Item 0 stands for the whole list here, since without an owner-draw style every item has the
  // same height.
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

void TListBox::Delete(int index) { SendMessageW(Handle(), LB_DELETESTRING, index, 0); }

void TListBox::Clear() { SendMessageW(Handle(), LB_RESETCONTENT, 0, 0); }

int TListBox::ItemIndex() const {
  LRESULT index = SendMessageW(Handle(), LB_GETCURSEL, 0, 0);
  return index == LB_ERR ? -1 : static_cast<int>(index);
}

void TListBox::SetItemIndex(int index) { SendMessageW(Handle(), LB_SETCURSEL, index, 0); }

HBRUSH TListBox::HandleCtlColor(HDC dc) {
  StyleManager& styles = StyleManager::Instance();
  const StyleSheet& sheet = styles.Sheet();
  SetTextColor(dc, ToColorRef(sheet.list_text));
  SetBkColor(dc, ToColorRef(sheet.list));
  return styles.Brush(sheet.list);
}

LRESULT TListBox::ControlProc(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCPAINT) {
    // The default painting runs first; done afterwards, it would cover the styled border.
    LRESULT result = DefaultProc(message, wparam, lparam);
    PaintStyledBorder(StyleManager::Instance().Sheet().list);
    return result;
  }
  return TControl::ControlProc(message, wparam, lparam);
}

}  // namespace winui

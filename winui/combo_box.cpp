#include "winui/combo_box.h"

#include <commctrl.h>
#include <imm.h>

#include <algorithm>

#include "common/rtl/system_function.h"
#include "common/text/wide_text.h"
#include "winui/form.h"
#include "winui/style_manager.h"
#include "winui/styled_scroll_bar.h"

namespace winui {
namespace {

// How far the list drops below the closed box, in pixels at 96 DPI.
constexpr int kDropDownHeight = 160;

// The closed box in the visual style's look, when the system draws controls with one: the
// style's combo box background and drop-down button. False when no visual style is active (the
// classic look is then drawn instead). (Under a visual style that draws the version-6 box with
// other parts, the stand-in's button may differ slightly until the real box replaces it.)
bool DrawThemedComboParts(HWND window, HDC dc, const RECT& client, const RECT& button) {
  using OpenFunc = HANDLE(WINAPI*)(HWND, LPCWSTR);
  using DrawFunc = HRESULT(WINAPI*)(HANDLE, HDC, int, int, LPCRECT, LPCRECT);
  using CloseFunc = HRESULT(WINAPI*)(HANDLE);
  static const auto open = nomiku::SystemFunction<OpenFunc>(L"uxtheme.dll", "OpenThemeData");
  static const auto draw = nomiku::SystemFunction<DrawFunc>(L"uxtheme.dll", "DrawThemeBackground");
  static const auto close = nomiku::SystemFunction<CloseFunc>(L"uxtheme.dll", "CloseThemeData");
  if (!open || !draw || !close) return false;
  HANDLE theme = open(window, L"COMBOBOX");
  if (!theme) return false;
  constexpr int kBackgroundPart = 0;  // the class's own background
  constexpr int kButtonPart = 1;      // CP_DROPDOWNBUTTON
  constexpr int kNormalState = 1;     // CBXS_NORMAL
  draw(theme, dc, kBackgroundPart, kNormalState, &client, nullptr);
  draw(theme, dc, kButtonPart, kNormalState, &button, nullptr);
  close(theme);
  return true;
}

}  // namespace

TComboBox::TComboBox(TForm& owner, std::u16string name, int id, DesignRect rect, HFONT font,
                     Kind kind)
    : TControl(owner, std::move(name), id), kind_(kind) {
  DesignRect with_list = rect;
  with_list.height += kDropDownHeight;
  closed_height_ = owner.Scale(rect.height);
  drop_down_height_ = owner.Scale(kDropDownHeight);
  if (kind == Kind::kChoiceList) {
    CreateDeferred(L"ComboBox", CBS_DROPDOWNLIST | WS_TABSTOP | WS_VSCROLL, with_list, font, rect,
                   WS_TABSTOP);
    return;
  }
  // Not a tab stop: the history is reached through the drop-down (mouse, or F4 and Alt+Down in
  // the expression box), never by Tab into an edit part that another control may cover.
  CreateDeferred(L"ComboBox", CBS_DROPDOWN | CBS_AUTOHSCROLL, with_list, font, rect);
}

LRESULT CALLBACK TComboBox::EditKeysThunk(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                          UINT_PTR, DWORD_PTR data) {
  auto* box = reinterpret_cast<TComboBox*>(data);
  if (message == WM_NCDESTROY) RemoveWindowSubclass(window, EditKeysThunk, 0);
  // The edit part has the focus while the list is open: the context-menu key there opens the
  // box's menu (the list closes first), never the edit's own.
  if (box->PopupMenu() && IsContextMenuKey(message, wparam)) {
    if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) {
      box->SetDroppedDown(false);
      SendMessageW(box->owner_.Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(box->Handle()),
                   static_cast<LPARAM>(-1));
    }
    return 0;
  }
  return DefSubclassProc(window, message, wparam, lparam);
}

void TComboBox::AfterDeferredCreation() {
  for (const std::u16string& item : pending_items_)
    SendMessageW(Handle(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(nomiku::WidePtr(item)));
  if (!pending_items_.empty()) SendMessageW(Handle(), CB_SETCURSEL, pending_index_, 0);
  pending_items_.clear();
  HWND edit = EditHandle();
  if (edit && edit != Handle())  // a choice list has no edit part
    SetWindowSubclass(edit, EditKeysThunk, 0, reinterpret_cast<DWORD_PTR>(this));
  // The closed box is as high as designed: border 3 pixels above and below the edit part.
  int edit_height = closed_height_ - 6;
  if (edit_height > 0)
    SendMessageW(Handle(), CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), edit_height);
  if (edit_read_only_) SetEditReadOnly(true);
  // The edit part is heard under the box's own name.
  AccessibleInfo part;
  part.name = Accessible().name;
  if (!part.name.empty()) DescribeWindowPart(EditHandle(), part);
}

void TComboBox::StyleListOnce() {
  // The list gets the styled scroll bar instead of the system's when it first drops down (before
  // it shows): a start-up that never opens the history does not pay for it.
  if (list_styled_) return;
  list_styled_ = true;
  COMBOBOXINFO info{};
  info.cbSize = sizeof(info);
  if (GetComboBoxInfo(Handle(), &info)) AttachStyledScrollBar(info.hwndList);
}

void TComboBox::KeepDropDownHeight() {
  // The version-6 combo box sizes its list by a number of items (30 unless told otherwise) and
  // ignores the height the window was created with; tell it how many fit into the designed
  // height, so that a long history scrolls in the list instead of running down the screen.
  // The list's border takes one pixel above and one below.
  int item = static_cast<int>(SendMessageW(Handle(), CB_GETITEMHEIGHT, 0, 0));
  if (item <= 0) return;
  int visible = std::max(1, (drop_down_height_ - 2) / item);
  SendMessageW(Handle(), CB_SETMINVISIBLE, visible, 0);
}

// While the box is its stand-in it holds no items, nothing is chosen and the list is closed.

int TComboBox::Count() const {
  if (CreationPending()) return static_cast<int>(pending_items_.size());
  return static_cast<int>(SendMessageW(Handle(), CB_GETCOUNT, 0, 0));
}

std::u16string TComboBox::Item(int index) const {
  if (CreationPending()) {
    if (index < 0 || index >= Count()) return {};
    return pending_items_[static_cast<size_t>(index)];
  }
  LRESULT length = SendMessageW(Handle(), CB_GETLBTEXTLEN, index, 0);
  if (length == CB_ERR) return {};
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  LRESULT copied =
      SendMessageW(Handle(), CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.data()));
  text.resize(copied == CB_ERR ? 0 : static_cast<size_t>(copied));
  return text;
}

void TComboBox::Insert(int index, const std::u16string& text) {
  if (kind_ == Kind::kChoiceList && CreationPending()) {
    index = index < 0 ? Count() : std::min(index, Count());
    pending_items_.insert(pending_items_.begin() + index, text);
    return;
  }
  CompleteCreation();
  SendMessageW(Handle(), CB_INSERTSTRING, index, reinterpret_cast<LPARAM>(nomiku::WidePtr(text)));
}

void TComboBox::Delete(int index) {
  if (CreationPending()) return;
  SendMessageW(Handle(), CB_DELETESTRING, index, 0);
}

void TComboBox::Clear() {
  if (CreationPending()) return;
  SendMessageW(Handle(), CB_RESETCONTENT, 0, 0);
}

int TComboBox::ItemIndex() const {
  if (CreationPending()) return pending_index_;
  LRESULT index = SendMessageW(Handle(), CB_GETCURSEL, 0, 0);
  return index == CB_ERR ? -1 : static_cast<int>(index);
}

void TComboBox::SetItemIndex(int index) {
  if (kind_ == Kind::kChoiceList && CreationPending()) {
    pending_index_ = index >= 0 && index < Count() ? index : -1;
    InvalidateRect(Handle(), nullptr, FALSE);
    return;
  }
  CompleteCreation();
  SendMessageW(Handle(), CB_SETCURSEL, index, 0);
}

bool TComboBox::DroppedDown() const {
  if (CreationPending()) return false;
  return SendMessageW(Handle(), CB_GETDROPPEDSTATE, 0, 0) != FALSE;
}

void TComboBox::SetDroppedDown(bool dropped) {
  if (!dropped && CreationPending()) return;
  // An empty list does not open: the focus stays where it is, and so does the typing.
  if (dropped && Count() == 0) return;
  CompleteCreation();
  if (dropped) ::SetFocus(Handle());
  SendMessageW(Handle(), CB_SHOWDROPDOWN, dropped ? TRUE : FALSE, 0);
}

HWND TComboBox::EditHandle() const {
  if (CreationPending()) return nullptr;
  COMBOBOXINFO info{};
  info.cbSize = sizeof(info);
  return GetComboBoxInfo(Handle(), &info) ? info.hwndItem : nullptr;
}

void TComboBox::SetEditReadOnly(bool read_only) {
  edit_read_only_ = read_only;
  if (HWND edit = EditHandle()) SendMessageW(edit, EM_SETREADONLY, read_only ? TRUE : FALSE, 0);
}

void TComboBox::ApplyPickedItem() {
  // The edit part takes the picked item's text only after the notification; give the handler
  // the new text now.
  int index = ItemIndex();
  if (index >= 0) SetText(Item(index));
  Fire(OnChange);
}

void TComboBox::HandleCommand(WORD notification) {
  switch (notification) {
    case CBN_DROPDOWN:
      StyleListOnce();
      KeepDropDownHeight();
      break;
    case CBN_SELCHANGE:
      // While the list is open the keys walk through it; the entry counts once it is chosen.
      if (DroppedDown())
        pick_pending_ = true;
      else
        ApplyPickedItem();
      break;
    case CBN_SELENDOK:
      if (DroppedDown()) pick_pending_ = ItemIndex() >= 0;
      break;
    case CBN_SELENDCANCEL:
      pick_pending_ = false;
      break;
    case CBN_CLOSEUP:
      if (pick_pending_) {
        pick_pending_ = false;
        ApplyPickedItem();
      } else {
        Fire(OnCloseUp);
      }
      break;
    case CBN_SETFOCUS:
      if (ime_closed_) {
        if (HWND edit = EditHandle()) {
          if (HIMC context = ImmGetContext(edit)) {
            ImmSetOpenStatus(context, FALSE);
            ImmReleaseContext(edit, context);
          }
        }
      }
      break;
    case CBN_EDITCHANGE:
      Fire(OnChange);
      break;
    default:
      break;
  }
}

bool TComboBox::OwnsWindow(HWND window) const {
  if (window == Handle() || IsChild(Handle(), window)) return true;
  COMBOBOXINFO info{};
  info.cbSize = sizeof(info);
  return GetComboBoxInfo(Handle(), &info) && info.hwndList == window;
}

HBRUSH TComboBox::HandleCtlColor(HDC dc) {
  StyleManager& styles = StyleManager::Instance();
  return styles.ColorControl(dc, styles.Sheet().edit_text, styles.Sheet().edit);
}

LRESULT TComboBox::ControlProc(UINT message, WPARAM wparam, LPARAM lparam) {
  if (CreationPending()) {
    // A click on the stand-in is a click on the closed box: the list opens (the stand-in is gone
    // once this returns).
    if (message == WM_LBUTTONDOWN) {
      SetDroppedDown(true);
      return 0;
    }
    return TControl::ControlProc(message, wparam, lparam);
  }
  // A click on a box with no entries opens nothing and takes no focus.
  if ((message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) && Count() == 0) return 0;
  if (message != WM_PAINT) return TControl::ControlProc(message, wparam, lparam);
  LRESULT result = DefaultProc(message, wparam, lparam);
  if (StyleManager::Instance().SystemStyleActive()) return result;
  // Repaint the frame and the drop-down button flat in the style's colours.
  COMBOBOXINFO info{};
  info.cbSize = sizeof(info);
  if (!GetComboBoxInfo(Handle(), &info)) return result;
  HDC dc = GetDC(Handle());
  if (!dc) return result;
  RECT client;
  GetClientRect(Handle(), &client);
  PaintStyledParts(dc, client, info.rcButton, (info.stateButton & STATE_SYSTEM_PRESSED) != 0);
  ReleaseDC(Handle(), dc);
  return result;
}

void TComboBox::PaintStandIn(HDC dc, const RECT& client) {
  if (kind_ == Kind::kChoiceList) {
    PaintChoiceStandIn(dc, client);
    return;
  }
  // The closed box as the system's drop-down combo box lays it out: a 2-pixel sunken border,
  // and the button as wide as a scroll bar's inside it at the right.
  RECT button = client;
  InflateRect(&button, -GetSystemMetrics(SM_CXEDGE), -GetSystemMetrics(SM_CYEDGE));
  button.left = std::max(button.left, button.right - GetSystemMetrics(SM_CXVSCROLL));
  StyleManager& styles = StyleManager::Instance();
  if (!styles.SystemStyleActive()) {
    FillRect(dc, &client, styles.Brush(styles.Sheet().edit));
    PaintStyledParts(dc, client, button, false);
    return;
  }
  FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
  if (DrawThemedComboParts(Handle(), dc, client, button)) return;
  RECT frame = client;
  DrawEdge(dc, &frame, EDGE_SUNKEN, BF_RECT);
  DrawFrameControl(dc, &button, DFC_SCROLL, DFCS_SCROLLCOMBOBOX);
}

void TComboBox::PaintChoiceStandIn(HDC dc, const RECT& client) {
  // The closed box with the chosen item's text, as the real one draws it.
  RECT button = client;
  InflateRect(&button, -GetSystemMetrics(SM_CXEDGE), -GetSystemMetrics(SM_CYEDGE));
  button.left = std::max(button.left, button.right - GetSystemMetrics(SM_CXVSCROLL));
  StyleManager& styles = StyleManager::Instance();
  const bool system = styles.SystemStyleActive();
  FillRect(dc, &client,
           system ? GetSysColorBrush(COLOR_WINDOW) : styles.Brush(styles.Sheet().edit));
  if (system) {
    RECT frame = client;
    DrawEdge(dc, &frame, EDGE_SUNKEN, BF_RECT);
    DrawFrameControl(dc, &button, DFC_SCROLL, DFCS_SCROLLCOMBOBOX);
  } else {
    PaintStyledParts(dc, client, button, false);
  }
  const std::u16string text = Item(pending_index_);
  RECT text_rect = client;
  text_rect.left += GetSystemMetrics(SM_CXEDGE) + 2;
  text_rect.right = button.left;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, system ? GetSysColor(COLOR_WINDOWTEXT) : ToColorRef(styles.Sheet().edit_text));
  HGDIOBJ old_font =
      SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(owner_.Handle(), WM_GETFONT, 0, 0)));
  DrawTextW(dc, nomiku::WidePtr(text), static_cast<int>(text.size()), &text_rect,
            DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, old_font);
}

void TComboBox::PaintStyledParts(HDC dc, const RECT& client, const RECT& button, bool pressed) {
  StyleManager& styles = StyleManager::Instance();
  const StyleSheet& sheet = styles.Sheet();
  RECT frame = client;
  FrameRect(dc, &frame, styles.Brush(sheet.border));
  InflateRect(&frame, -1, -1);
  FrameRect(dc, &frame, styles.Brush(sheet.edit));
  InflateRect(&frame, -1, -1);
  FrameRect(dc, &frame, styles.Brush(sheet.edit));
  FillRect(dc, &button, styles.Brush(pressed ? sheet.button_pressed : sheet.button));
  // A small downward triangle in the middle of the button.
  int cx = (button.left + button.right) / 2;
  int cy = (button.top + button.bottom) / 2;
  int half = (button.right - button.left) / 5;
  if (half < 2) half = 2;
  POINT arrow[3] = {
      {cx - half, cy - half / 2}, {cx + half + 1, cy - half / 2}, {cx, cy + half / 2 + 1}};
  HBRUSH brush = styles.Brush(sheet.button_text);
  HGDIOBJ old_brush = SelectObject(dc, brush);
  HGDIOBJ old_pen = SelectObject(dc, GetStockObject(NULL_PEN));
  Polygon(dc, arrow, 3);
  SelectObject(dc, old_pen);
  SelectObject(dc, old_brush);
}

}  // namespace winui

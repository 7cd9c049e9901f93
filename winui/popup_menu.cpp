#include "winui/popup_menu.h"

#include <commctrl.h>

#include <algorithm>

#include "common/text/decimal_text.h"
#include "common/text/wide_text.h"
#include "winui/style_manager.h"

namespace winui {
namespace {

// Menu identifiers start above 0, which TrackPopupMenu uses for "nothing chosen".
constexpr UINT kFirstItemId = 1;
constexpr int kItemPadding = 8;
// Width of the frame that marks the keyboard's cursor on a greyed item.
constexpr int kCursorFrameWidth = 2;

std::u16string KeyName(UINT key) {
  switch (key) {
    case VK_DELETE:
      return u"Del";
    case VK_INSERT:
      return u"Ins";
    case VK_RETURN:
      return u"Enter";
    case VK_ESCAPE:
      return u"Esc";
    case VK_LEFT:
      return u"Left";
    case VK_RIGHT:
      return u"Right";
    default:
      if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
        return std::u16string(1, static_cast<char16_t>(key));
      if (key >= VK_F1 && key <= VK_F12) return u"F" + nomiku::DecimalText(key - VK_F1 + 1);
      return u"?";
  }
}

// The menu window's frame and the margin around its items, in the active style. The system
// paints them in its own colours; the items themselves are drawn by DrawItem.
LRESULT CALLBACK MenuFrameProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                               DWORD_PTR data) {
  if (message == WM_NCDESTROY) RemoveWindowSubclass(window, MenuFrameProc, 0);
  // The system paints first, so that the styled frame ends up on top.
  LRESULT result = DefSubclassProc(window, message, wparam, lparam);
  if (message != WM_PAINT && message != WM_NCPAINT) return result;
  HMENU menu = reinterpret_cast<HMENU>(data);
  StyleManager& styles = StyleManager::Instance();
  const StyleSheet& sheet = styles.Sheet();
  HDC dc = GetWindowDC(window);
  if (!dc) return result;
  RECT frame;
  GetWindowRect(window, &frame);
  POINT origin{frame.left, frame.top};
  OffsetRect(&frame, -frame.left, -frame.top);
  // Items are cut out of the clip region, so the fill below touches just the frame and margins and
  // leaves drawn items intact.
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    RECT item;
    if (!GetMenuItemRect(nullptr, menu, static_cast<UINT>(i), &item)) continue;
    // Item rectangles arrive in screen coordinates, but the window DC starts at the window's
    // corner: an item at x 503 in a window at x 500 is excluded from x 3.
    OffsetRect(&item, -origin.x, -origin.y);
    ExcludeClipRect(dc, item.left, item.top, item.right, item.bottom);
  }
  FillRect(dc, &frame, styles.Brush(sheet.menu));
  FrameRect(dc, &frame, styles.Brush(sheet.border));
  ReleaseDC(window, dc);
  return result;
}

// While a styled menu opens: its window (class "#32768") is created on this thread.
HMENU g_styled_menu = nullptr;

LRESULT CALLBACK MenuCreationHook(int code, WPARAM wparam, LPARAM lparam) {
  if (code == HCBT_CREATEWND && g_styled_menu) {
    auto window = reinterpret_cast<HWND>(wparam);
    wchar_t class_name[16] = {};
    GetClassNameW(window, class_name, 16);
    if (lstrcmpW(class_name, L"#32768") == 0)
      SetWindowSubclass(window, MenuFrameProc, 0, reinterpret_cast<DWORD_PTR>(g_styled_menu));
  }
  // The result is passed on because a nonzero value from this hook would stop the window from
  // being created.
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

// A check mark in the margin left of the caption (3 * kItemPadding wide), in the text colour.
void PaintCheckMark(HDC dc, const RECT& item, Rgb colour) {
  const int height = item.bottom - item.top;
  const int size = std::max(6, std::min(3 * kItemPadding, height) / 2);
  const int left = item.left + (3 * kItemPadding - size) / 2;
  const int bottom = item.top + (height + size) / 2;
  const POINT mark[] = {
      {left, bottom - size / 2}, {left + size / 3, bottom - 1}, {left + size, bottom - size}};
  HPEN pen = CreatePen(PS_SOLID, std::max(2, size / 5), ToColorRef(colour));
  if (!pen) return;
  HGDIOBJ old_pen = SelectObject(dc, pen);
  Polyline(dc, mark, 3);
  SelectObject(dc, old_pen);
  DeleteObject(pen);
}

}  // namespace

std::u16string ShortCut::Text() const {
  if (Empty()) return {};
  std::u16string text;
  if (ctrl) text += u"Ctrl+";
  if (shift) text += u"Shift+";
  if (alt) text += u"Alt+";
  return text + KeyName(key);
}

TMenuItem::TMenuItem(std::u16string name, std::u16string caption, ShortCut shortcut)
    : name_(std::move(name)), caption_(std::move(caption)), shortcut_(shortcut) {}

TPopupMenu::TPopupMenu(std::u16string name) : name_(std::move(name)) {}

TMenuItem& TPopupMenu::Add(std::u16string name, std::u16string caption, ShortCut shortcut) {
  // Items are held by pointer, so the returned reference and the item addresses stored in an
  // owner-drawn menu stay valid when the vector grows.
  items_.push_back(std::make_unique<TMenuItem>(std::move(name), std::move(caption), shortcut));
  return *items_.back();
}

namespace {

// The system's menu font (which follows the system's text size), for as long as it lives.
class MenuFont {
 public:
  MenuFont() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0))
      font_ = CreateFontIndirectW(&metrics.lfMenuFont);
  }
  ~MenuFont() {
    if (font_) DeleteObject(font_);
  }
  MenuFont(const MenuFont&) = delete;
  MenuFont& operator=(const MenuFont&) = delete;
  // The stock GUI font should the system's not be had.
  HFONT Get() const { return font_ ? font_ : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

 private:
  HFONT font_ = nullptr;
};

}  // namespace

void TPopupMenu::Popup(HWND owner, int x, int y) {
  if (OnPopup) OnPopup(*this);
  HMENU menu = CreatePopupMenu();
  if (!menu) return;
  bool owner_drawn = !StyleManager::Instance().SystemStyleActive();
  MenuFont font;
  menu_font_ = font.Get();
  // The texts and the owner-drawn items' data must outlive the menu.
  std::vector<std::wstring> texts;
  texts.reserve(items_.size());
  for (size_t i = 0; i < items_.size(); ++i) {
    const TMenuItem& item = *items_[i];
    std::u16string text = item.Caption();
    if (!item.Shortcut().Empty()) text += u"\t" + item.Shortcut().Text();
    texts.emplace_back(nomiku::WidePtr(text), text.size());
    UINT flags = (item.Enabled() ? MF_ENABLED : MF_GRAYED) | (item.Checked() ? MF_CHECKED : 0);
    UINT id = kFirstItemId + static_cast<UINT>(i);
    if (owner_drawn) {
      auto data = std::make_unique<OwnerDrawnItem>();
      data->text = texts.back();
      data->accessible.dwMSAASignature = static_cast<DWORD>(MSAA_MENU_SIG);
      data->accessible.cchWText = static_cast<DWORD>(data->text.size());
      data->accessible.pszWText = data->text.data();
      data->item = &item;
      open_items_.push_back(std::move(data));
      AppendMenuW(menu, flags | MF_OWNERDRAW, id,
                  reinterpret_cast<LPCWSTR>(open_items_.back().get()));
    } else {
      AppendMenuW(menu, flags | MF_STRING, id, texts.back().c_str());
    }
  }
  if (owner_drawn) {
    MENUINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = MIM_BACKGROUND;
    info.hbrBack = StyleManager::Instance().Brush(StyleManager::Instance().Sheet().menu);
    SetMenuInfo(menu, &info);
  }
  HHOOK hook = nullptr;
  if (owner_drawn) {
    g_styled_menu = menu;
    hook = SetWindowsHookExW(WH_CBT, MenuCreationHook, nullptr, GetCurrentThreadId());
  }
  UINT chosen = static_cast<UINT>(
      TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN, x, y, 0,
                     owner, nullptr));
  if (hook) UnhookWindowsHookEx(hook);
  g_styled_menu = nullptr;
  DestroyMenu(menu);
  open_items_.clear();
  menu_font_ = nullptr;
  if (chosen < kFirstItemId || chosen - kFirstItemId >= items_.size()) return;
  TMenuItem& item = *items_[chosen - kFirstItemId];
  if (item.Enabled() && item.OnClick) item.OnClick(item);
}

const TMenuItem* TPopupMenu::OpenItem(ULONG_PTR item_data) const {
  for (const auto& open : open_items_)
    if (reinterpret_cast<ULONG_PTR>(open.get()) == item_data) return open->item;
  return nullptr;
}

bool TPopupMenu::IsShortCut(UINT key, bool ctrl, bool shift, bool alt) {
  for (auto& item : items_) {
    if (!item->Shortcut().Matches(key, ctrl, shift, alt)) continue;
    if (OnPopup) OnPopup(*this);  // brings the enabled states up to date
    if (item->Enabled() && item->OnClick) item->OnClick(*item);
    return true;
  }
  return false;
}

bool TPopupMenu::MeasureItem(MEASUREITEMSTRUCT& measure, HWND owner) {
  if (measure.CtlType != ODT_MENU) return false;
  const TMenuItem* item = OpenItem(measure.itemData);
  if (!item) return false;
  HDC dc = GetDC(owner);
  HGDIOBJ old_font = SelectObject(dc, menu_font_);
  SIZE caption_size{};
  SIZE shortcut_size{};
  std::u16string shortcut = item->Shortcut().Text();
  GetTextExtentPoint32W(dc, nomiku::WidePtr(item->Caption()),
                        static_cast<int>(item->Caption().size()), &caption_size);
  if (!shortcut.empty())
    GetTextExtentPoint32W(dc, nomiku::WidePtr(shortcut), static_cast<int>(shortcut.size()),
                          &shortcut_size);
  SelectObject(dc, old_font);
  ReleaseDC(owner, dc);
  measure.itemWidth = static_cast<UINT>(caption_size.cx + shortcut_size.cx + 5 * kItemPadding);
  measure.itemHeight = static_cast<UINT>(caption_size.cy + kItemPadding);
  return true;
}

bool TPopupMenu::DrawItem(const DRAWITEMSTRUCT& draw) {
  if (draw.CtlType != ODT_MENU) return false;
  const TMenuItem* item = OpenItem(draw.itemData);
  if (!item) return false;
  StyleManager& styles = StyleManager::Instance();
  const StyleSheet& sheet = styles.Sheet();
  bool selected = (draw.itemState & ODS_SELECTED) != 0;
  bool grayed = (draw.itemState & (ODS_GRAYED | ODS_DISABLED)) != 0;
  RECT r = draw.rcItem;
  FillRect(draw.hDC, &r, styles.Brush(selected && !grayed ? sheet.menu_highlight : sheet.menu));
  if (selected && grayed) {
    // The keyboard's cursor on an item that cannot be chosen: a frame in the highlight colour.
    RECT frame = r;
    for (int i = 0; i < kCursorFrameWidth; ++i) {
      FrameRect(draw.hDC, &frame, styles.Brush(sheet.menu_highlight));
      InflateRect(&frame, -1, -1);
    }
  }
  SetBkMode(draw.hDC, TRANSPARENT);
  Rgb text =
      grayed ? sheet.disabled_text : (selected ? sheet.menu_highlight_text : sheet.menu_text);
  SetTextColor(draw.hDC, ToColorRef(text));
  HGDIOBJ old_font = SelectObject(draw.hDC, menu_font_);
  if (item->Checked()) PaintCheckMark(draw.hDC, r, text);
  RECT text_rect = r;
  text_rect.left += 3 * kItemPadding;
  text_rect.right -= kItemPadding;
  DrawTextW(draw.hDC, nomiku::WidePtr(item->Caption()), static_cast<int>(item->Caption().size()),
            &text_rect, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  std::u16string shortcut = item->Shortcut().Text();
  if (!shortcut.empty())
    DrawTextW(draw.hDC, nomiku::WidePtr(shortcut), static_cast<int>(shortcut.size()), &text_rect,
              DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(draw.hDC, old_font);
  return true;
}

}  // namespace winui

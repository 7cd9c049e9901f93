/*
 * Wraps the system's single-line edit window, which itself holds the text and selection; the
 * methods read and change them by sending it messages. What the box reports to its parent comes
 * back from the form through HandleCommand and HandleCtlColor. Messages to the box itself pass
 * through ControlProc first, where handlers can take keys and characters and where the style's
 * border and disabled look are painted. Whatever is not taken there goes on to the standard
 * handling.
 */
#include "winui/edit.h"

#include <imm.h>

#include "common/text/wide_text.h"
#include "winui/form.h"
#include "winui/style_manager.h"

namespace winui {

TEdit::TEdit(TForm& owner, std::u16string name, int id, DesignRect rect, DWORD extra_style)
    : TControl(owner, std::move(name), id) {
  Create(L"Edit", u"", ES_AUTOHSCROLL | WS_TABSTOP | extra_style, WS_EX_CLIENTEDGE, rect);
}

int TEdit::SelStart() const {
  DWORD start = 0;
  // The position is read through the pointer because the message's return value has just 16 bits
  // for each end.
  SendMessageW(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
  return static_cast<int>(start);
}

int TEdit::SelLength() const {
  DWORD start = 0;
  DWORD end = 0;
  SendMessageW(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
               reinterpret_cast<LPARAM>(&end));
  return static_cast<int>(end - start);
}

void TEdit::SetSelection(int start, int length) {
  // The message takes an end position, not a length: SetSelection(3, 4) sends 3 and 7, which
  // selects characters 3 to 6. Setting a selection does not scroll the box, hence the second
  // message.
  SendMessageW(Handle(), EM_SETSEL, static_cast<WPARAM>(start),
               static_cast<LPARAM>(start + length));
  SendMessageW(Handle(), EM_SCROLLCARET, 0, 0);
}

void TEdit::ReplaceSelection(const std::u16string& text) {
  // TRUE lets the user undo the replacement. With nothing selected, the text is inserted at the
  // caret.
  SendMessageW(Handle(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(nomiku::WidePtr(text)));
}

void TEdit::RemoveLengthLimit() {
  // The largest limit a single-line edit box takes.
  SendMessageW(Handle(), EM_SETLIMITTEXT, 0x7FFFFFFE, 0);
}

void TEdit::HandleCommand(WORD notification) {
  // Setting a single-line box's text from code raises EN_CHANGE too, so an OnChange handler that
  // sets the text is entered again.
  if (notification == EN_CHANGE) Fire(OnChange);
}

HBRUSH TEdit::HandleCtlColor(HDC dc) {
  StyleManager& styles = StyleManager::Instance();
  const StyleSheet& sheet = styles.Sheet();
  // A disabled or read-only box asks for its colours with WM_CTLCOLORSTATIC, and the form sends
  // that here as well, so the state is asked of the control; a read-only box keeps the normal
  // colours.
  if (!Enabled()) return styles.ColorControl(dc, sheet.disabled_text, sheet.edit_disabled);
  return styles.ColorControl(dc, sheet.edit_text, sheet.edit);
}

LRESULT TEdit::ControlProc(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (OnKeyDown) {
        WORD key = static_cast<WORD>(wparam);
        // Bit 29 is set while Alt is down. The message alone does not tell, since F10 without Alt
        // also arrives as WM_SYSKEYDOWN.
        OnKeyDown(*this, key, (lparam & (1 << 29)) != 0);
        if (key == 0) {
          // A key taken with Alt held still reaches the system's default handling, which notes
          // that Alt was used for it: releasing Alt then does not enter the window's menu mode
          // (which would swallow the next key).
          if (message == WM_SYSKEYDOWN) DefWindowProcW(Handle(), message, wparam, lparam);
          return 0;
        }
      }
      return TControl::ControlProc(message, wparam, lparam);
    case WM_CHAR:
      if (OnKeyPress) {
        auto key = static_cast<char16_t>(wparam);
        OnKeyPress(*this, key);
        if (key == 0) return 0;
        // A handler may also swap the character: if it turns a comma into a full stop, the box
        // receives the full stop. OnKeyDown has no such effect, as there the original wparam is
        // passed on.
        wparam = key;
      }
      return TControl::ControlProc(message, wparam, lparam);
    case WM_CONTEXTMENU:
      // The control's own popup menu in place of the edit box's standard one.
      if (PopupMenu()) {
        // wparam still names this box, which is how the form finds the control and its menu.
        SendMessageW(owner_.Handle(), WM_CONTEXTMENU, wparam, lparam);
        return 0;
      }
      return TControl::ControlProc(message, wparam, lparam);
    case WM_SETTEXT: {
      // The new text must be in place before Text() is read for the announcement.
      LRESULT result = TControl::ControlProc(message, wparam, lparam);
      if (announce_changes_) AnnounceValueChange(Handle(), Text());
      return result;
    }
    case WM_SETFOCUS: {
      LRESULT result = DefaultProc(message, wparam, lparam);
      if (ime_closed_) {
        if (HIMC context = ImmGetContext(Handle())) {
          ImmSetOpenStatus(context, FALSE);
          ImmReleaseContext(Handle(), context);
        }
      }
      // RDW_FRAME brings a WM_NCPAINT, so the border is painted again after the focus change; it
      // has no effect without RDW_INVALIDATE.
      RedrawWindow(Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
      return result;
    }
    case WM_KILLFOCUS: {
      LRESULT result = DefaultProc(message, wparam, lparam);
      RedrawWindow(Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
      return result;
    }
    case WM_PAINT:
      // Disabled, the system's box writes its text in the system's grey whatever the style
      // says: the style's colour for disabled text is painted here instead.
      if (!Enabled() && !StyleManager::Instance().SystemStyleActive()) {
        PaintDisabled();
        return 0;
      }
      return TControl::ControlProc(message, wparam, lparam);
    case WM_NCPAINT: {
      // The system draws its frame first, and the styled border then covers it.
      LRESULT result = DefaultProc(message, wparam, lparam);
      const StyleSheet& sheet = StyleManager::Instance().Sheet();
      PaintStyledBorder(Enabled() ? sheet.edit : sheet.edit_disabled);
      return result;
    }
    default:
      return TControl::ControlProc(message, wparam, lparam);
  }
}

void TEdit::PaintDisabled() {
  PAINTSTRUCT paint;
  // BeginPaint also validates the update region; without it WM_PAINT would keep coming.
  HDC dc = BeginPaint(Handle(), &paint);
  if (!dc) return;
  StyleManager& styles = StyleManager::Instance();
  const StyleSheet& sheet = styles.Sheet();
  RECT client;
  GetClientRect(Handle(), &client);
  FillRect(dc, &client, styles.Brush(sheet.edit_disabled));
  RECT text_rect = client;
  // The box's own formatting rectangle replaces the client area, so the text keeps the margins it
  // has when enabled.
  SendMessageW(Handle(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&text_rect));
  HGDIOBJ old_font =
      SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(Handle(), WM_GETFONT, 0, 0)));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, ToColorRef(sheet.disabled_text));
  const std::u16string text = Text();
  // DT_NOPREFIX shows an ampersand as typed instead of underlining the next character.
  DrawTextW(dc, nomiku::WidePtr(text), static_cast<int>(text.size()), &text_rect,
            DT_SINGLELINE | DT_NOPREFIX | DT_TOP | DT_LEFT);
  SelectObject(dc, old_font);
  EndPaint(Handle(), &paint);
}

}  // namespace winui

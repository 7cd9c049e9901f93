// Single-line edit box.
#ifndef NOMIKU_WINUI_EDIT_H_
#define NOMIKU_WINUI_EDIT_H_

#include "winui/control.h"

namespace winui {

class TEdit : public TControl {
 public:
  TEdit(TForm& owner, std::u16string name, int id, DesignRect rect, DWORD extra_style = 0);

  // Selection in characters; the caret stands at the selection start after SetSelection.
  int SelStart() const;
  int SelLength() const;
  void SetSelection(int start, int length);
  // Replaces the selection like typing does (the caret ends after the new text).
  void ReplaceSelection(const std::u16string& text);
  // Lets the box take a text of any length (typed or pasted); without it an edit box stops at
  // 30,000 characters.
  void RemoveLengthLimit();
  // Keeps the input method closed while the box has the focus.
  void SetImeClosed(bool closed) { ime_closed_ = closed; }
  // Every text set tells assistive technology of the new value (AnnounceValueChange): for a box
  // that shows a result.
  void SetAnnounceChanges(bool announce) { announce_changes_ = announce; }

  TNotifyEvent OnChange;
  TKeyEvent OnKeyDown;
  // A character typed into the box (WM_CHAR); the handler sets `key` to 0 to take it.
  TKeyPressEvent OnKeyPress;

  void HandleCommand(WORD notification) override;
  HBRUSH HandleCtlColor(HDC dc) override;

 protected:
  LRESULT ControlProc(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  void PaintDisabled();

  bool ime_closed_ = false;
  bool announce_changes_ = false;
};

}  // namespace winui

#endif  // NOMIKU_WINUI_EDIT_H_

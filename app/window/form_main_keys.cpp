// The main window's keys beyond typing: the list of user-defined values, Esc, F1 and the
// window's shortcut keys.
#include <algorithm>

#include "app/window/form_main.h"
#include "app/window/guide_file.h"

namespace nomiku {

void TFormMain::ListBox1KeyDown(TObject& sender, WORD& key, bool) {
  if (key == VK_RETURN) {
    // As a double-click: the selected name goes into the expression.
    ListBox1DblClick(sender);
    key = 0;
  } else if (key == VK_DELETE && GetKeyState(VK_CONTROL) >= 0) {
    // As "削除", with the focus kept in the list on the entry that takes the deleted one's place.
    const int index = ListBox1->ItemIndex();
    key = 0;
    if (index < 0) return;
    Delete1Click(sender);
    if (ListBox1->Count() > 0) {
      ListBox1->SetItemIndex(std::min(index, ListBox1->Count() - 1));
      ListBox1->SetFocus();
    }
  }
}

void TFormMain::DoHelp() { OpenGuideFile(Handle()); }

void TFormMain::DoCancel() {
  // Elsewhere (the list, the digit box, …) Escape keeps the meaning it has there.
  HWND focus = GetFocus();
  if (focus == EditEqu->Handle() || dynamic_cast<winui::TButton*>(FindControl(focus)))
    ButtonClrClick(*Button32);
}

bool TFormMain::DoShortCut(UINT key, bool ctrl, bool shift, bool alt) {
  if (kInsertAnswerKey.Matches(key, ctrl, shift, alt)) {
    EditAnsDblClick(*EditAns);
    return true;
  }
  return false;
}

}  // namespace nomiku

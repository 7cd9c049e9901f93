// The main window's list of user-defined values against the settings file: what the window says
// about the file at start, the list following other windows' saves, the undo of a deletion and
// the window's own settings at close.
#include "app/core/user_value_merge.h"
#include "app/window/form_main.h"
#include "common/settings/mem_ini_file.h"
#include "common/vcl/form_placement.h"

namespace nomiku {

void TFormMain::DoAfterShow() {
  FocusExpression(0);
  saving_.ShowStartNotice(Handle());
  FocusExpression(0);
}

void TFormMain::ShowUserValues() {
  std::vector<std::u16string> texts;
  texts.reserve(user_values_.size());
  for (const UserValue& entry : user_values_.entries()) texts.push_back(entry.text);
  ListBox1->SetItems(texts);
}

void TFormMain::RefreshUserValues() {
  if (ReloadUserValuesIfFileChanged(settings_, user_values_)) ShowUserValues();
}

void TFormMain::Undo1Click(TObject&) {
  if (user_values_.UndoDeletion()) {
    ShowUserValues();
    saving_.SaveValues(Handle());
  }
  FocusExpression(0);
}

void TFormMain::WriteWindowSettings(MemIniFile& ini) {
  const bool all = !settings_unread_at_start_;
  if (all || Left() != shown_left_ || Top() != shown_top_) SaveFormPlacement(ini, this, u"");
  if (all || stayOnTop != stay_on_top_at_start_) {
    ini.WriteBool(kOptionSection, kStayOnTopKey, stayOnTop);
  }
}

}  // namespace nomiku

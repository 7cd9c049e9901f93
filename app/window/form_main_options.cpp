// The main window's options: the rounding rule of the digit box, the degree mode and the kept
// history (its menu, its file).
#include "app/core/eval_error_value.h"
#include "app/window/form_main.h"
#include "app/window/fpu_control_guard.h"
#include "app/window/option_keys.h"
#include "common/settings/mem_ini_file.h"
#include "common/text/wide_text.h"
#include "common/vcl/timed_message_dialog.h"

namespace nomiku {
namespace {

constexpr char16_t kClearHistoryQuestion[] = u"履歴をすべて消去しますか？";
constexpr int kYesResult = kButtonModalResults[mbYes];

}  // namespace

void TFormMain::LoadOptions() {
  rounding_ = RoundingRuleFromSetting(settings_.ReadInteger(kOptionSection, kRoundingKey, 0));
  ComboBoxRounding->SetItemIndex(static_cast<int>(rounding_));
  // Without the library's entry point with flags there is no degree mode.
  degrees_ = vexal_.evaluate_ex && settings_.ReadBool(kOptionSection, kDegreesKey, false);
  CheckBoxDegrees->SetChecked(degrees_);
  CheckBoxDegrees->SetEnabled(vexal_.evaluate_ex != nullptr);
  keep_history_ = settings_.ReadBool(kOptionSection, kKeepHistoryKey, false);
  rounding_at_start_ = rounding_;
  degrees_at_start_ = degrees_;
  keep_history_at_start_ = keep_history_;
  if (!keep_history_) return;
  history_file_ = std::make_unique<MemIniFile>(HistoryFilePath(settings_.FileName()));
  history_.Load(ReadStoredHistory(*history_file_));
  for (const std::u16string& text : history_.entries())
    ComboBoxEqu->Insert(ComboBoxEqu->Count(), text);
}

void TFormMain::WriteOptions(MemIniFile& ini) const {
  const bool all = !settings_unread_at_start_;
  if (all || rounding_ != rounding_at_start_) {
    ini.WriteInteger(kOptionSection, kRoundingKey, static_cast<int>(rounding_));
  }
  // A library without the degree mode leaves the user's choice as it was.
  if (vexal_.evaluate_ex && (all || degrees_ != degrees_at_start_)) {
    ini.WriteBool(kOptionSection, kDegreesKey, degrees_);
  }
  if (all || keep_history_ != keep_history_at_start_) {
    ini.WriteBool(kOptionSection, kKeepHistoryKey, keep_history_);
  }
}

void TFormMain::ComboBoxRoundingChange(TObject& sender) {
  const int index = ComboBoxRounding->ItemIndex();
  if (index < 0) return;
  rounding_ = RoundingRuleFromSetting(index);
  NumberBox1Change(sender);
}

void TFormMain::CheckBoxDegreesClick(TObject&) {
  degrees_ = CheckBoxDegrees->Checked() && vexal_.evaluate_ex;
  // The mode counts from the next calculation; the expression box keeps its caret.
  EditEqu->SetFocus();
}

// --- the history ---

void TFormMain::RecordHistory(const std::u16string& typed) {
  const int former = history_.Add(typed);
  if (former >= 0) ComboBoxEqu->Delete(former);
  ComboBoxEqu->Insert(0, typed);
  ComboBoxEqu->SetItemIndex(0);
  SaveHistory();
}

void TFormMain::SaveHistory() {
  // A failed save keeps the changes; the next calculation or the close tries again.
  if (history_file_ && history_.HasChanges()) SaveHistoryMerged(*history_file_, history_);
}

void TFormMain::PopupMenuHistoryPopup(TObject&) {
  KeepHistory1->SetChecked(keep_history_);
  ClearHistory1->SetEnabled(!history_.entries().empty());
}

void TFormMain::KeepHistoryClick(TObject&) {
  keep_history_ = !keep_history_;
  const std::u16string path = HistoryFilePath(settings_.FileName());
  if (keep_history_) {
    // What this run has entered goes into the file now, on top of what it holds.
    history_file_ = std::make_unique<MemIniFile>(path);
    history_.ForgetChanges();
    history_.MarkAllChanged();
    SaveHistory();
  } else {
    history_file_.reset();
    history_.ForgetChanges();
    RemoveHistoryFile(path);
  }
  FocusExpression(EditEqu->SelStart());
}

void TFormMain::ClearHistoryClick(TObject&) {
  const int answer = ShowTimedMessageDialog(kClearHistoryQuestion, mtConfirmation,
                                            MsgDlgButtons({mbYes, mbNo}), mbNo, Handle(), 0, false);
  if (answer == kYesResult) {
    history_.Clear();
    ComboBoxEqu->Clear();
    SaveHistory();
  }
  EditEqu->SetFocus();
}

}  // namespace nomiku

// The main window's status line, the continuation from the answer and the answer's copy.
#include "app/core/answer_display.h"
#include "app/core/calculation_fault.h"
#include "app/core/eval_error_value.h"
#include "app/window/clipboard_text.h"
#include "app/window/form_main.h"
#include "app/window/locale_separators.h"
#include "winui/accessible.h"

namespace nomiku {

void TFormMain::SetStatus(const std::u16string& text) {
  StatusLine->SetText(text);
  // Screen readers hear it as they hear the answer.
  if (!text.empty()) winui::AnnounceValueChange(StatusLine->Handle(), text);
}

void TFormMain::ClearStatus() {
  status_shows_hex_range_ = false;
  if (!StatusLine->Text().empty()) SetStatus(u"");
}

void TFormMain::ShowFault(const CalculationFault& fault) {
  status_shows_hex_range_ = false;
  SetStatus(fault.status_text);
  // The fault selected, so that the next key mends it.
  EditEqu->SetFocus();
  EditEqu->SetSelection(static_cast<int>(fault.span.begin),
                        static_cast<int>(fault.span.end - fault.span.begin));
}

void TFormMain::ShowHexRange() {
  std::u16string text;
  if (CheckBoxHex->Checked() && !IsEvalError(lastAnswer))
    text = HexRangeStatusText(lastAnswer, UserNumberSeparators().decimal);
  if (!text.empty()) {
    SetStatus(text);
    status_shows_hex_range_ = true;
  } else if (status_shows_hex_range_) {
    ClearStatus();
  }
}

void TFormMain::ArmContinuation() { continuation_text_ = EditEqu->Text(); }

bool TFormMain::ContinueFromAnswer(char16_t key) {
  continued_text_.reset();
  if (!continuation_text_ || !IsContinuationKey(key)) return false;
  const std::u16string& left = *continuation_text_;
  const bool untouched = EditEqu->Text() == left && EditEqu->SelStart() == 0 &&
                         EditEqu->SelLength() == static_cast<int>(left.size());
  continuation_text_.reset();
  if (!untouched) return false;
  std::optional<std::u16string> answer =
      ContinuationText(lastAnswer, UserNumberSeparators().decimal);
  if (!answer) return false;
  // The key replaces the expression as typing does; the answer then goes before it as an edit
  // of its own, so that Ctrl+Z takes the answer back and leaves the key.
  EditEqu->SetFocus();
  EditEqu->ReplaceSelection(std::u16string(1, key));
  EditEqu->SetSelection(0, 0);
  EditEqu->ReplaceSelection(*answer);
  EditEqu->SetSelection(static_cast<int>(answer->size()) + 1, 0);
  continued_text_ = EditEqu->Text();
  continued_answer_size_ = answer->size();
  return true;
}

bool TFormMain::UndoContinuation() {
  if (!continued_text_ || EditEqu->Text() != *continued_text_) return false;
  continued_text_.reset();
  // The answer goes as an edit of its own (a further Ctrl+Z brings it back, as the box's undo
  // does); the caret stands after the key that is left.
  EditEqu->SetSelection(0, static_cast<int>(continued_answer_size_));
  EditEqu->ReplaceSelection(u"");
  EditEqu->SetSelection(static_cast<int>(EditEqu->Text().size()), 0);
  return true;
}

void TFormMain::CopyAnswerClick(TObject&) {
  std::optional<std::u16string> text =
      AnswerCopyText(lastAnswer, CheckBoxHex->Checked(), UserNumberSeparators().decimal);
  if (text) SetClipboardText(Handle(), *text);
}

void TFormMain::CopySelectionClick(TObject&) { SendMessageW(EditAns->Handle(), WM_COPY, 0, 0); }

}  // namespace nomiku

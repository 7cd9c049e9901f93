#include "app/window/form_main.h"

#include <optional>

#include "app/core/answer_display.h"
#include "app/core/calculation_fault.h"
#include "app/core/calculation_text.h"
#include "app/core/eval_error_value.h"
#include "app/core/expression_editor.h"
#include "app/core/expression_reading.h"
#include "app/window/control_ids.h"
#include "app/window/engine_call.h"
#include "app/window/keypad_layout.h"
#include "app/window/locale_separators.h"
#include "app/window/option_keys.h"
#include "common/settings/mem_ini_file.h"
#include "common/text/wide_text.h"
#include "common/vcl/form_placement.h"
#include "winui/application.h"

namespace nomiku {
namespace {

constexpr char16_t kStayOnTopCaption[] = u"常に手前に表示";
constexpr char16_t kErrorText[] = u"error!!";
constexpr WPARAM kMinimizeCommand = 0xF020;

}  // namespace

TFormMain::TFormMain(MemIniFile& settings, const VexalEntryPoints& vexal)
    : winui::TForm(u"FormMain", u"Nomiku", winui::DesignRect{52, 47, 424, kClientHeight},
                   winui::FontSpec{u"Tahoma", 11}),
      settings_(settings),
      vexal_(vexal) {
  CreateControls();
  BindEvents();
  FormCreate(*this);
}

TFormMain::~TFormMain() = default;

LRESULT TFormMain::WndProc(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_SYSCOMMAND) return HandleSysCommand(wparam, lparam);
  return DefaultHandler(message, wparam, lparam);
}

// --- creation, showing, closing ---

void TFormMain::FormCreate(TObject&) {
  user_values_.LoadUserValues(settings_, UserNumberSeparators().decimal);
  ShowUserValues();
  stayOnTop = settings_.ReadBool(kOptionSection, kStayOnTopKey, false);
  settings_unread_at_start_ = settings_.ReadFailed();
  stay_on_top_at_start_ = stayOnTop;
  ApplyStayOnTop();
  AddStayOnTopMenuItem();
  LoadOptions();
}

void TFormMain::FormShow(TObject&) {
  LoadFormPlacement(settings_, this, u"", 0, 0);
  shown_left_ = Left();
  shown_top_ = Top();
  // The expression box gets the focus once the window is visible (DoAfterShow).
}

void TFormMain::FormCloseQuery(TObject&, bool& CanClose) {
  // The file is read again and only this window's changes go into it.
  settings_saved_ = saving_.SaveAll(Handle(), [this](MemIniFile& ini) {
    WriteWindowSettings(ini);
    WriteOptions(ini);
  });
  SaveHistory();
  CanClose = true;
}

// --- stay on top and minimise ---

LRESULT TFormMain::HandleSysCommand(WPARAM command, LPARAM position) {
  if (command == kMinimizeCommand) {
    winui::Application().Minimize();
    return 0;
  }
  if (command == kStayOnTopCommand) {
    stayOnTop = !stayOnTop;
    ApplyStayOnTop();
    // Windows does not toggle a menu item's mark by itself, so it is set from the flag.
    CheckMenuItem(GetSystemMenu(Handle(), FALSE), kStayOnTopCommand,
                  MF_BYCOMMAND | (stayOnTop ? MF_CHECKED : MF_UNCHECKED));
    return 0;
  }
  return DefaultHandler(WM_SYSCOMMAND, command, position);
}

void TFormMain::AddStayOnTopMenuItem() {
  // With FALSE, Windows returns this window's own copy of the system menu, so HandleSysCommand
  // later finds the item added here.
  HMENU menu = GetSystemMenu(Handle(), FALSE);
  if (!menu) return;
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING | (stayOnTop ? MF_CHECKED : MF_UNCHECKED), kStayOnTopCommand,
              WidePtr(std::u16string(kStayOnTopCaption)));
}

void TFormMain::ApplyStayOnTop() { SetStayOnTop(stayOnTop); }

// --- calculation and answer display ---

void TFormMain::ButtonEnterClick(TObject& sender) {
  RefreshUserValues();
  NumberSeparators separators = UserNumberSeparators();
  std::u16string typed = EditEqu->Text();
  PreparedCalculation prepared =
      PrepareCalculation(typed, user_values_, separators.decimal, separators.thousands);
  std::optional<CalculationFault> fault;
  if (prepared.fault) {
    engine_result_ = kEvalErrorValue;
    fault = FaultOfReading(typed, *prepared.fault);
  } else {
    engine_result_ =
        EvaluatePrepared(vexal_, typed, prepared, degrees_ ? VEXAL_DEGREES : 0u, fault);
  }
  lastAnswer = engine_result_;
  continuation_text_.reset();
  if (IsEvalError(lastAnswer)) {
    EditAns->SetText(kErrorText);
  } else {
    ClearStatus();
    NumberBox1Change(sender);
    RecordHistory(typed);
    // A user value keeps the exact result, whatever the display rounds.
    if (!prepared.name.empty()) StoreUserValue(prepared.name, engine_result_);
  }
  if (IsEvalError(lastAnswer)) {
    if (fault) {
      ShowFault(*fault);
    } else {
      // A library without diagnostics: "error!!" alone, as before.
      ClearStatus();
      FocusExpression(EditEqu->SelStart());
    }
    return;
  }
  ExpressionEditor editor = ReadEditor();
  editor.SelectAll();
  WriteEditor(editor);
  ArmContinuation();
}

void TFormMain::NumberBox1Change(TObject&) {
  bool hexadecimal = CheckBoxHex->Checked();
  NumberBox1->SetEnabled(IsDigitBoxEnabled(hexadecimal));
  ComboBoxRounding->SetEnabled(IsDigitBoxEnabled(hexadecimal));
  // What is shown is the answer: copied, inserted and continued from.
  lastAnswer = ShownAnswer(engine_result_, hexadecimal, NumberBox1->Value(), rounding_);
  NumberSeparators separators = UserNumberSeparators();
  std::optional<std::u16string> text = AnswerDisplayText(
      lastAnswer, hexadecimal, NumberBox1->Value(), separators.decimal, separators.thousands);
  if (text) EditAns->SetText(*text);
  ShowHexRange();
  // Typing in the digit box, a choice of the rounding rule made there and Space on the check
  // box keep the focus there; anything else gives it back, with the expression box's caret and
  // selection where they were.
  if (!NumberBox1->ChangedInBox() && !ComboBoxRounding->Focused() &&
      !CheckBoxHex->ClickedByKeyboard()) {
    RefocusExpression();
  }
}

void TFormMain::EditAnsDblClick(TObject&) {
  std::optional<std::u16string> text =
      AnswerInsertionText(lastAnswer, UserNumberSeparators().decimal);
  if (text) InsertAtCaret(*text);
}

// --- keypad and expression editing ---

ExpressionEditor TFormMain::ReadEditor() const {
  ExpressionEditor editor;
  editor.SetState(EditEqu->Text(), static_cast<size_t>(EditEqu->SelStart()),
                  static_cast<size_t>(EditEqu->SelLength()));
  return editor;
}

void TFormMain::WriteEditor(const ExpressionEditor& editor) {
  if (const std::optional<ExpressionEditor::TextEdit>& edit = editor.last_edit()) {
    // A replacement of the range, which the box undoes (Ctrl+Z) as it undoes typing.
    EditEqu->SetSelection(static_cast<int>(edit->start), static_cast<int>(edit->length));
    EditEqu->ReplaceSelection(edit->replacement);
  }
  EditEqu->SetFocus();
  EditEqu->SetSelection(static_cast<int>(editor.selection_start()),
                        static_cast<int>(editor.selection_length()));
}

void TFormMain::FocusExpression(int position) {
  EditEqu->SetFocus();
  EditEqu->SetSelection(position, 0);
}

void TFormMain::RefocusExpression() { EditEqu->SetFocus(); }

void TFormMain::InsertAtCaret(const std::u16string& text) {
  ExpressionEditor editor = ReadEditor();
  editor.InsertAtCaret(text);
  WriteEditor(editor);
}

void TFormMain::ButtonClick(TObject& sender) {
  auto& button = dynamic_cast<winui::TControl&>(sender);
  if (button.Id() == kIdKeypadBase + kDecimalKeyNumber) {
    // The locale's separator as it is now, also on the key.
    std::u16string decimal(1, UserNumberSeparators().decimal);
    if (button.Text() != decimal) {
      button.SetText(decimal);
      NameKey(button, KeypadMeaning(kDecimalKeyNumber), decimal);
    }
  }
  const std::u16string caption = button.Text();
  if (caption.size() == 1 && ContinueFromAnswer(caption[0])) return;
  InsertAtCaret(caption);
}

void TFormMain::ButtonArrowClick(TObject& sender) {
  auto& button = dynamic_cast<winui::TControl&>(sender);
  ExpressionEditor editor = ReadEditor();
  editor.MoveCaret(button.Tag());
  WriteEditor(editor);
}

void TFormMain::ButtonDelClick(TObject&) {
  ExpressionEditor editor = ReadEditor();
  editor.DeleteForward();
  WriteEditor(editor);
}

void TFormMain::ButtonClrClick(TObject&) {
  ExpressionEditor editor = ReadEditor();
  editor.Clear();
  WriteEditor(editor);
}

void TFormMain::ComboBoxEquChange(TObject&) {
  ExpressionEditor editor = ReadEditor();
  editor.PickHistory(ComboBoxEqu->Text());
  WriteEditor(editor);
}

void TFormMain::ComboBoxEquCloseUp(TObject&) {
  // Closed without a choice: back to the expression box, caret and selection as they were.
  // (Not when it closed because another window took the focus.)
  HWND focus = GetFocus();
  // GetFocus returns null when the focus belongs to another thread's window, as after a switch to
  // another program.
  if (focus && ComboBoxEqu->OwnsWindow(focus)) EditEqu->SetFocus();
}

void TFormMain::EditEquKeyDown(TObject&, WORD& key, bool alt) {
  // F4 and Alt+Down open the history, as in the history box itself.
  if ((key == VK_F4 && !alt) || (key == VK_DOWN && alt)) {
    // F4 counts only without Alt, so Alt+F4 keeps its usual meaning of closing the window.
    ComboBoxEqu->SetDroppedDown(true);
    key = 0;
  }
}

void TFormMain::EditEquKeyPress(TObject& sender, char16_t& key) {
  constexpr char16_t kCtrlC = 0x03;
  constexpr char16_t kCtrlZ = 0x1A;
  if (key == kCtrlC && GetKeyState(VK_SHIFT) < 0) {
    // Ctrl+Shift+C copies the answer from here too (Ctrl+C alone copies the selection).
    CopyAnswerClick(sender);
    key = 0;
  } else if (key == kCtrlZ ? UndoContinuation() : ContinueFromAnswer(key)) {
    key = 0;
  }
}

// --- user-defined values ---

void TFormMain::SyncListSelection() { user_values_.Select(ListBox1->ItemIndex()); }

void TFormMain::StoreUserValue(const std::u16string& name, double value) {
  SyncListSelection();
  int replaced = user_values_.StoreUserValue(name, value, UserNumberSeparators().decimal);
  if (replaced >= 0) {
    ListBox1->SetItemIndex(replaced);
    ListBox1->Delete(replaced);
    FocusExpression(0);
  }
  ListBox1->Insert(0, user_values_.entries().front().text);
  saving_.SaveValues(Handle());
}

void TFormMain::ListBox1DblClick(TObject&) {
  SyncListSelection();
  if (user_values_.selected_index() < 0) return;
  InsertAtCaret(user_values_.SelectedName());
}

void TFormMain::PopupMenu1Popup(TObject&) {
  SyncListSelection();
  Delete1->SetEnabled(user_values_.CanDeleteSelected());
  DeleteAll->SetEnabled(user_values_.CanDeleteAll());
  Undo1->SetEnabled(user_values_.CanUndoDeletion());
}

void TFormMain::Delete1Click(TObject&) {
  SyncListSelection();
  int index = user_values_.selected_index();
  if (user_values_.DeleteSelected()) {
    ListBox1->Delete(index);
    saving_.SaveValues(Handle());
  }
  RefocusExpression();
}

void TFormMain::DeleteAllClick(TObject&) {
  if (user_values_.empty() || !SettingsSaving::ConfirmDeleteAll(Handle(), user_values_.size())) {
    FocusExpression(0);
    return;
  }
  user_values_.DeleteAll();
  ListBox1->Clear();
  saving_.SaveValues(Handle());
  RefocusExpression();
}

}  // namespace nomiku

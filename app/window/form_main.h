// Unit MainNomiku: the calculator's main window. It binds the controls to the calculator core;
// every rule of calculation, display, list and editing lives in the core.
#ifndef NOMIKU_APP_WINDOW_FORM_MAIN_H_
#define NOMIKU_APP_WINDOW_FORM_MAIN_H_

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/decimal_rounding.h"
#include "app/core/expression_history.h"
#include "app/core/user_value_list.h"
#include "app/window/option_keys.h"
#include "app/window/settings_saving.h"
#include "app/window/vexal_entry_points.h"
#include "winui/button.h"
#include "winui/check_box.h"
#include "winui/combo_box.h"
#include "winui/edit.h"
#include "winui/form.h"
#include "winui/label.h"
#include "winui/list_box.h"
#include "winui/number_box.h"
#include "winui/popup_menu.h"

namespace nomiku {

class MemIniFile;
class ExpressionEditor;
struct CalculationFault;

// The status line's top edge; the window's client area ends below it.
inline constexpr int kStatusLineTop = 190;
inline constexpr int kClientHeight = kStatusLineTop + 16;

// Identifier of the system-menu item "常に手前に表示".
inline constexpr UINT kStayOnTopCommand = 10;
// Inserts the last answer, as a double-click on the answer does.
inline constexpr winui::ShortCut kInsertAnswerKey{'A', true, true};

class TFormMain : public winui::TForm {
 public:
  using TObject = winui::TObject;

  // Creates the window and its controls and runs FormCreate. `settings` must outlive the window.
  TFormMain(MemIniFile& settings, const VexalEntryPoints& vexal);
  ~TFormMain() override;

  // Event handlers.
  void FormCreate(TObject& sender);
  void FormShow(TObject& sender);
  void FormCloseQuery(TObject& sender, bool& CanClose);
  void ButtonEnterClick(TObject& sender);
  void NumberBox1Change(TObject& sender);
  void ButtonClick(TObject& sender);
  void ButtonArrowClick(TObject& sender);
  void ButtonDelClick(TObject& sender);
  void ButtonClrClick(TObject& sender);
  void ComboBoxEquChange(TObject& sender);
  void ComboBoxEquCloseUp(TObject& sender);
  void EditEquKeyDown(TObject& sender, WORD& key, bool alt);
  void EditEquKeyPress(TObject& sender, char16_t& key);
  void ListBox1KeyDown(TObject& sender, WORD& key, bool alt);
  void EditAnsDblClick(TObject& sender);
  void ListBox1DblClick(TObject& sender);
  void PopupMenu1Popup(TObject& sender);
  void Delete1Click(TObject& sender);
  void DeleteAllClick(TObject& sender);
  void CopyAnswerClick(TObject& sender);
  void CopySelectionClick(TObject& sender);
  // The rounding rule, the degree mode and the history's menu (form_main_options.cpp).
  void ComboBoxRoundingChange(TObject& sender);
  void CheckBoxDegreesClick(TObject& sender);
  void PopupMenuHistoryPopup(TObject& sender);
  void KeepHistoryClick(TObject& sender);
  void ClearHistoryClick(TObject& sender);
  // Menu item `Undo1` "元に戻す" (Ctrl+Z in the list): brings back the last deletion.
  void Undo1Click(TObject& sender);
  // The system-menu command message (WM_SYSCOMMAND).
  LRESULT HandleSysCommand(WPARAM command, LPARAM position);

  bool StayOnTop() const { return stayOnTop; }
  double LastAnswer() const { return lastAnswer; }
  // False when the save at close failed and the user cancelled it.
  bool SettingsSaved() const { return settings_saved_; }

 protected:
  void DoShow() override { FormShow(*this); }
  void DoAfterShow() override;
  void DoCloseQuery(bool& can_close) override { FormCloseQuery(*this, can_close); }
  // Escape in the expression box or on a key clears the expression as the Clear key does; F1
  // opens the guide; kInsertAnswerKey inserts the answer.
  void DoCancel() override;
  void DoHelp() override;
  bool DoShortCut(UINT key, bool ctrl, bool shift, bool alt) override;
  LRESULT WndProc(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  void CreateControls();
  void ArrangeChildOrder();
  void BindEvents();
  void AddStayOnTopMenuItem();
  void ApplyStayOnTop();
  // Stores name=value on top of the list and mirrors the change into the list box.
  void StoreUserValue(const std::u16string& name, double value);
  // The expression box's state as the core's editor sees it, and back.
  ExpressionEditor ReadEditor() const;
  void WriteEditor(const ExpressionEditor& editor);
  void InsertAtCaret(const std::u16string& text);
  // Focus on the expression box, no selection, caret at `position`.
  void FocusExpression(int position);
  void SyncListSelection();
  // The status line (form_main_status.cpp): a fault of the typed text, the hexadecimal form's
  // range, or nothing.
  void ShowFault(const CalculationFault& fault);
  void ShowHexRange();
  void ClearStatus();
  void SetStatus(const std::u16string& text);
  // After a successful calculation: an operator key typed first continues from the answer.
  void ArmContinuation();
  bool ContinueFromAnswer(char16_t key);
  // Ctrl+Z right after a continuation: the answer goes, the key stays, the caret after it.
  bool UndoContinuation();
  // The focus back on the expression box, its caret and selection as they are.
  void RefocusExpression();
  // The options kept in the settings: read when created, written when closing.
  void LoadOptions();
  // When the file could not be read at start, only the options changed here are written.
  void WriteOptions(MemIniFile& ini) const;
  // Puts a successful expression on top of the history (and into its file when kept).
  void RecordHistory(const std::u16string& typed);
  void SaveHistory();
  // The list box shows the list's entries again.
  void ShowUserValues();
  // Before a calculation: the list follows a file that another window has saved meanwhile.
  void RefreshUserValues();
  // At close: placement and "StayOnTop"; only what changed here when the file could not be
  // read at start, so that settings this window never saw are not overwritten.
  void WriteWindowSettings(MemIniFile& ini);

  MemIniFile& settings_;
  VexalEntryPoints vexal_;
  UserValueList user_values_;
  SettingsSaving saving_{settings_, user_values_};
  ExpressionHistory history_;
  // The history file while 履歴を保存 is on.
  std::unique_ptr<MemIniFile> history_file_;
  // The engine's own result of the last calculation; lastAnswer is what the display makes of
  // it (rounded where the digit box rounds).
  double engine_result_ = 0;
  double lastAnswer = 0;
  RoundingRule rounding_ = RoundingRule::kHalfAwayFromZero;
  bool degrees_ = false;
  bool keep_history_ = false;
  // The options as read at start, to tell what the user changed.
  RoundingRule rounding_at_start_ = RoundingRule::kHalfAwayFromZero;
  bool degrees_at_start_ = false;
  bool keep_history_at_start_ = false;
  bool stayOnTop = false;
  bool status_shows_hex_range_ = false;
  // The expression text a successful calculation left selected; unset when none.
  std::optional<std::u16string> continuation_text_;
  // The expression text a continuation made; unset once anything else changed it.
  std::optional<std::u16string> continued_text_;
  size_t continued_answer_size_ = 0;
  // What the window started with, to tell what the user changed.
  bool settings_unread_at_start_ = false;
  bool stay_on_top_at_start_ = false;
  int shown_left_ = 0;
  int shown_top_ = 0;
  bool settings_saved_ = true;

 public:
  // Controls (owned by the form, destroyed with it).
  std::unique_ptr<winui::TLabel> Label4;
  std::unique_ptr<winui::TComboBox> ComboBoxEqu;
  std::unique_ptr<winui::TEdit> EditEqu;
  std::unique_ptr<winui::TLabel> Label5;
  std::unique_ptr<winui::TEdit> EditAns;
  std::unique_ptr<winui::TCheckBox> CheckBoxHex;
  std::unique_ptr<winui::TCheckBox> CheckBoxDegrees;
  std::unique_ptr<winui::TComboBox> ComboBoxRounding;
  std::unique_ptr<winui::TLabel> Label1;
  std::unique_ptr<winui::TNumberBox> NumberBox1;
  std::unique_ptr<winui::TLabel> Label3;
  std::unique_ptr<winui::TListBox> ListBox1;
  std::unique_ptr<winui::TPopupMenu> PopupMenu1;
  winui::TMenuItem* Delete1 = nullptr;
  winui::TMenuItem* DeleteAll = nullptr;
  std::unique_ptr<winui::TPopupMenu> PopupMenuHistory;
  winui::TMenuItem* KeepHistory1 = nullptr;
  winui::TMenuItem* ClearHistory1 = nullptr;
  winui::TMenuItem* Undo1 = nullptr;
  std::vector<std::unique_ptr<winui::TButton>> KeypadButtons;
  std::unique_ptr<winui::TButton> ButtonEnter;
  std::unique_ptr<winui::TButton> ButtonLeft;
  std::unique_ptr<winui::TButton> ButtonRight;
  std::unique_ptr<winui::TButton> ButtonDel;
  std::unique_ptr<winui::TButton> Button32;
  std::unique_ptr<winui::TLabel> StatusLine;
  std::unique_ptr<winui::TPopupMenu> PopupMenuAns;
  winui::TMenuItem* CopyAnswer1 = nullptr;
  winui::TMenuItem* Copy1 = nullptr;
};

}  // namespace nomiku

#endif  // NOMIKU_APP_WINDOW_FORM_MAIN_H_

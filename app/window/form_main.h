// Unit MainNomiku: the calculator's main window. It binds the controls to the calculator core;
// every rule of calculation, display, list and editing lives in the core.
#ifndef NOMIKU_APP_WINDOW_FORM_MAIN_H_
#define NOMIKU_APP_WINDOW_FORM_MAIN_H_

#include <memory>
#include <string>
#include <vector>

#include "app/core/user_value_list.h"
#include "app/window/settings_saving.h"
#include "engine/include/vexal.h"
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

// Identifier of the system-menu item "常に手前に表示".
inline constexpr UINT kStayOnTopCommand = 10;
// Inserts the last answer, as a double-click on the answer does.
inline constexpr winui::ShortCut kInsertAnswerKey{'A', true, true};

class TFormMain : public winui::TForm {
 public:
  using TObject = winui::TObject;

  // Creates the window and its controls and runs FormCreate. `settings` and `evaluate` must
  // outlive the window.
  TFormMain(MemIniFile& settings, VexalEvalWFunc evaluate);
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
  void ListBox1KeyDown(TObject& sender, WORD& key, bool alt);
  void EditAnsDblClick(TObject& sender);
  void ListBox1DblClick(TObject& sender);
  void PopupMenu1Popup(TObject& sender);
  void Delete1Click(TObject& sender);
  void DeleteAllClick(TObject& sender);
  // The system-menu command message (WM_SYSCOMMAND).
  LRESULT HandleSysCommand(WPARAM command, LPARAM position);

  bool StayOnTop() const { return stayOnTop; }
  double LastAnswer() const { return lastAnswer; }

 protected:
  void DoShow() override { FormShow(*this); }
  void DoAfterShow() override { FocusExpression(0); }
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

  MemIniFile& settings_;
  VexalEvalWFunc evaluate_;
  UserValueList user_values_;
  SettingsSaving saving_{settings_, user_values_};
  std::vector<std::u16string> history_;
  double lastAnswer = 0;
  bool stayOnTop = false;

 public:
  // Controls (owned by the form, destroyed with it).
  std::unique_ptr<winui::TLabel> Label4;
  std::unique_ptr<winui::TComboBox> ComboBoxEqu;
  std::unique_ptr<winui::TEdit> EditEqu;
  std::unique_ptr<winui::TLabel> Label5;
  std::unique_ptr<winui::TEdit> EditAns;
  std::unique_ptr<winui::TCheckBox> CheckBoxHex;
  std::unique_ptr<winui::TLabel> Label1;
  std::unique_ptr<winui::TNumberBox> NumberBox1;
  std::unique_ptr<winui::TLabel> Label3;
  std::unique_ptr<winui::TListBox> ListBox1;
  std::unique_ptr<winui::TPopupMenu> PopupMenu1;
  winui::TMenuItem* Delete1 = nullptr;
  winui::TMenuItem* DeleteAll = nullptr;
  std::vector<std::unique_ptr<winui::TButton>> KeypadButtons;
  std::unique_ptr<winui::TButton> ButtonEnter;
  std::unique_ptr<winui::TButton> ButtonLeft;
  std::unique_ptr<winui::TButton> ButtonRight;
  std::unique_ptr<winui::TButton> ButtonDel;
  std::unique_ptr<winui::TButton> Button32;
};

}  // namespace nomiku

#endif  // NOMIKU_APP_WINDOW_FORM_MAIN_H_

// The main window's controls: positions, sizes, captions, hints and fonts (96-DPI pixels).
#include "app/core/answer_display.h"
#include "app/window/control_ids.h"
#include "app/window/form_main.h"
#include "app/window/keypad_layout.h"
#include "app/window/locale_separators.h"
#include "common/text/decimal_text.h"

namespace nomiku {
namespace {

const winui::FontSpec kExpressionFont{u"ＭＳ ゴシック", 12, SHIFTJIS_CHARSET};

}  // namespace

// Reads raw pointers out of the owning members, so CreateControls calls it last; a control not yet
// made would enter the list as null.
void TFormMain::ArrangeChildOrder() {
  // As they are seen: the expression row, the keypad on the left (row by row), then the answer,
  // its switches and the list on the right, and the status line along the bottom. Assistive
  // technology lists them so, and Tab follows.
  std::vector<winui::TControl*> keypad;
  for (auto& key : KeypadButtons) keypad.push_back(key.get());
  keypad.insert(keypad.end(), {ButtonEnter.get(), ButtonLeft.get(), ButtonRight.get(),
                               ButtonDel.get(), Button32.get()});
  // The buttons were collected in creation order, with Enter (top 160) ahead of the arrows (top
  // 88); sorting by place puts the arrows first, then Delete (112), Clear (136) and Enter.
  winui::SortByPlace(keypad);
  std::vector<winui::TControl*> order{Label4.get(), EditEqu.get(), ComboBoxEqu.get()};
  order.insert(order.end(), keypad.begin(), keypad.end());
  order.insert(order.end(), {Label5.get(), EditAns.get(), CheckBoxHex.get(), CheckBoxDegrees.get(),
                             Label1.get(), NumberBox1.get(), ComboBoxRounding.get(), Label3.get(),
                             ListBox1.get(), StatusLine.get()});
  SetChildOrder(order);
}

// Makes the controls, their menus and their starting values. The constructor runs it before
// BindEvents and FormCreate, which both use the controls made here; as no handler is bound yet,
// setting a starting value triggers none of the form's event handlers.
void TFormMain::CreateControls() {
  using winui::DesignRect;
  HFONT expression_font = MakeFont(kExpressionFont);

  Label4 = std::make_unique<winui::TLabel>(*this, u"Label4", kIdLabel4, u"式",
                                           DesignRect{8, 12, 12, 13});
  // 393 wide against the 377 of the expression box, both from left 24, which leaves 16 pixels at
  // the right for the drop-down button.
  ComboBoxEqu = std::make_unique<winui::TComboBox>(*this, u"ComboBoxEqu", kIdComboBoxEqu,
                                                   DesignRect{24, 8, 393, 20}, expression_font);
  ComboBoxEqu->SetImeClosed(true);
  ComboBoxEqu->SetAccessibleName(u"履歴");
  // The edit part lies behind the expression box, so nothing should be typed there; a picked entry
  // reaches the expression through ComboBoxEquChange.
  ComboBoxEqu->SetEditReadOnly(true);
  // The expression box lies over the combo box's edit part; the drop-down button stays
  // visible at its right.
  EditEqu =
      std::make_unique<winui::TEdit>(*this, u"EditEqu", kIdEditEqu, DesignRect{24, 8, 377, 20});
  EditEqu->SetFont(expression_font);
  EditEqu->SetImeClosed(true);
  EditEqu->SetAccessibleName(u"式");
  // A Windows edit box caps typed text by default; without this a very long expression would stop
  // taking input.
  EditEqu->RemoveLengthLimit();

  Label5 = std::make_unique<winui::TLabel>(*this, u"Label5", kIdLabel5, u"答え",
                                           DesignRect{229, 39, 21, 13});
  // The hint is also the label's description for assistive technology.
  Label5->SetHint(u"ダブルクリックか " + kInsertAnswerKey.Text() + u" で答えを代入");
  // Read-only: the answer can be selected and copied, never edited.
  EditAns = std::make_unique<winui::TEdit>(*this, u"EditAns", kIdEditAns,
                                           DesignRect{256, 36, 160, 21}, ES_READONLY);
  EditAns->SetAccessibleName(u"答え");
  // The focus usually stays in the expression box while the answer changes, so a screen reader has
  // to be told of the new text.
  EditAns->SetAnnounceChanges(true);
  PopupMenuAns = std::make_unique<winui::TPopupMenu>(u"PopupMenuAns");
  // The item pointers refer to items the menu holds, so they are good while PopupMenuAns lives.
  // EditEquKeyPress handles the same Ctrl+Shift+C while the focus is in the expression box.
  CopyAnswer1 =
      &PopupMenuAns->Add(u"CopyAnswer1", u"答えをコピー", winui::ShortCut{'C', true, true, false});
  Copy1 = &PopupMenuAns->Add(u"Copy1", u"コピー", winui::ShortCut{'C', true, false, false});
  EditAns->SetPopupMenu(PopupMenuAns.get());
  CheckBoxHex = std::make_unique<winui::TCheckBox>(*this, u"CheckBoxHex", kIdCheckBoxHex,
                                                   u"16進表示", DesignRect{229, 58, 68, 17});
  CheckBoxDegrees = std::make_unique<winui::TCheckBox>(
      *this, u"CheckBoxDegrees", kIdCheckBoxDegrees, u"度数法", DesignRect{305, 58, 60, 17});
  CheckBoxDegrees->SetHint(u"sin・cos・tan は度で計算し、asin・acos・atan は度で答える");
  CheckBoxDegrees->SetAccessibleName(u"度数法");
  // The digit box and the rounding rule it rounds by, on one row.
  Label1 = std::make_unique<winui::TLabel>(*this, u"Label1", kIdLabel1, u"表示桁",
                                           DesignRect{229, 83, 36, 13});
  NumberBox1 = std::make_unique<winui::TNumberBox>(*this, u"NumberBox1", kIdNumberBox1,
                                                   DesignRect{266, 79, 45, 21}, kMinDisplayDigits,
                                                   kMaxDisplayDigits, kDefaultDisplayDigits);
  NumberBox1->SetAccessibleName(u"表示桁");
  NumberBox1->SetHint(u"小数点以下の桁数: 0～14 はその桁に丸める、15・16 は丸めずに表示");
  ComboBoxRounding = std::make_unique<winui::TComboBox>(
      *this, u"ComboBoxRounding", kIdComboBoxRounding, DesignRect{315, 79, 102, 21}, nullptr,
      winui::TComboBox::Kind::kChoiceList);
  // Inserting at Count() appends, so index 0 rounds half, 1 cuts off and 2 rounds up. Index 0,
  // chosen below, agrees with the initial value of `rounding_`.
  for (const char16_t* rule : {u"四捨五入", u"切り捨て", u"切り上げ"})
    ComboBoxRounding->Insert(ComboBoxRounding->Count(), rule);
  ComboBoxRounding->SetItemIndex(0);
  ComboBoxRounding->SetAccessibleName(u"端数処理");
  ComboBoxRounding->SetHint(u"表示桁 0～14 で丸めるときの端数処理");
  Label3 = std::make_unique<winui::TLabel>(*this, u"Label3", kIdLabel3, u"ユーザ定義定数",
                                           DesignRect{248, 103, 78, 13});
  ListBox1 = std::make_unique<winui::TListBox>(*this, u"ListBox1", kIdListBox1,
                                               DesignRect{248, 118, 169, 63}, 13);
  ListBox1->SetAccessibleName(u"ユーザ定義定数");

  PopupMenu1 = std::make_unique<winui::TPopupMenu>(u"PopupMenu1");
  // This is Ctrl+Delete; ListBox1KeyDown takes Delete only while Ctrl is up, so one key press does
  // not delete twice.
  Delete1 = &PopupMenu1->Add(u"Delete1", u"削除", winui::ShortCut{VK_DELETE, true});
  DeleteAll = &PopupMenu1->Add(u"DeleteAll", u"すべて削除");
  Undo1 = &PopupMenu1->Add(u"Undo1", u"元に戻す", winui::ShortCut{'Z', true});
  ListBox1->SetPopupMenu(PopupMenu1.get());
  PopupMenuHistory = std::make_unique<winui::TPopupMenu>(u"PopupMenuHistory");
  KeepHistory1 = &PopupMenuHistory->Add(u"KeepHistory1", u"履歴を保存");
  ClearHistory1 = &PopupMenuHistory->Add(u"ClearHistory1", u"履歴を消去");
  ComboBoxEqu->SetPopupMenu(PopupMenuHistory.get());

  // The number ties a key together: a key numbered 5 becomes Button5 with identifier 2005.
  // ButtonClick recognises the decimal key by its identifier and inserts whatever the caption
  // says, so changing a caption changes what the key types.
  for (const KeypadKey& key : KeypadKeys()) {
    const std::u16string name = u"Button" + DecimalText(key.number);
    // The separator as it stands at creation; ButtonClick renews the decimal key's caption when
    // the locale's separator has changed since.
    const std::u16string caption = KeypadCaption(key, UserNumberSeparators().decimal);
    auto button = std::make_unique<winui::TButton>(
        *this, name, kIdKeypadBase + key.number, caption,
        DesignRect{key.left, key.top, key.width, kKeypadKeyHeight});
    // Tests the first character to find an empty hint, so `hint` must point at a text and not be
    // null.
    if (*key.hint) button->SetHint(key.hint);
    // Typing the caption does what the key does.
    NameKey(*button, key.meaning, caption);
    KeypadButtons.push_back(std::move(button));
  }
  ButtonEnter = std::make_unique<winui::TButton>(*this, u"ButtonEnter", kIdButtonEnter, u"Enter",
                                                 DesignRect{116, 160, 117, 21});
  NameKey(*ButtonEnter, u"計算", winui::ShortCut{VK_RETURN}.Text());
  SetDefaultButton(ButtonEnter.get());
  ButtonLeft = std::make_unique<winui::TButton>(*this, u"ButtonLeft", kIdButtonLeft, u"←",
                                                DesignRect{192, 88, 21, 21});
  ButtonLeft->SetHint(u"カーソル移動");
  // ButtonArrowClick serves both arrows and passes the tag to MoveCaret: -1 here, 1 for the right
  // arrow.
  ButtonLeft->SetTag(-1);
  NameKey(*ButtonLeft, u"左へ", winui::ShortCut{VK_LEFT}.Text());
  ButtonRight = std::make_unique<winui::TButton>(*this, u"ButtonRight", kIdButtonRight, u"→",
                                                 DesignRect{212, 88, 21, 21});
  ButtonRight->SetHint(u"カーソル移動");
  ButtonRight->SetTag(1);
  NameKey(*ButtonRight, u"右へ", winui::ShortCut{VK_RIGHT}.Text());
  ButtonDel = std::make_unique<winui::TButton>(*this, u"ButtonDel", kIdButtonDel, u"Delete",
                                               DesignRect{192, 112, 41, 21});
  NameKey(*ButtonDel, u"削除", winui::ShortCut{VK_DELETE}.Text());
  // DoCancel also passes this button to ButtonClrClick, so Escape and a click clear the same way.
  Button32 = std::make_unique<winui::TButton>(*this, u"Button32", kIdButtonClear, u"Clear",
                                              DesignRect{192, 136, 41, 21});
  NameKey(*Button32, u"クリア", winui::ShortCut{VK_ESCAPE}.Text());

  // The status line along the bottom edge, below everything else.
  StatusLine = std::make_unique<winui::TLabel>(*this, u"StatusLine", kIdStatusLine, u"",
                                               DesignRect{8, kStatusLineTop, 409, 14});
  ArrangeChildOrder();
}

// Connects the controls to the form's handlers. The closures hold a bare `this`; the form owns the
// controls and menus that keep them, so they go when it does.
void TFormMain::BindEvents() {
  // Wraps a handler that takes just the sender. Those that also get a key need their own closures
  // below, passing it by reference so that the handler can set it to 0 once used.
  auto bind = [this](void (TFormMain::*handler)(TObject&)) {
    return [this, handler](TObject& sender) { (this->*handler)(sender); };
  };
  ButtonEnter->OnClick = bind(&TFormMain::ButtonEnterClick);
  NumberBox1->OnChange = bind(&TFormMain::NumberBox1Change);
  // Switching to hexadecimal evaluates nothing: the shared handler formats the stored
  // `engine_result_` again.
  CheckBoxHex->OnClick = bind(&TFormMain::NumberBox1Change);
  CheckBoxDegrees->OnClick = bind(&TFormMain::CheckBoxDegreesClick);
  ComboBoxRounding->OnChange = bind(&TFormMain::ComboBoxRoundingChange);
  for (auto& button : KeypadButtons) button->OnClick = bind(&TFormMain::ButtonClick);
  ButtonLeft->OnClick = bind(&TFormMain::ButtonArrowClick);
  ButtonRight->OnClick = bind(&TFormMain::ButtonArrowClick);
  ButtonDel->OnClick = bind(&TFormMain::ButtonDelClick);
  Button32->OnClick = bind(&TFormMain::ButtonClrClick);
  ComboBoxEqu->OnChange = bind(&TFormMain::ComboBoxEquChange);
  ComboBoxEqu->OnCloseUp = bind(&TFormMain::ComboBoxEquCloseUp);
  EditEqu->OnKeyDown = [this](TObject& sender, WORD& key, bool alt) {
    EditEquKeyDown(sender, key, alt);
  };
  EditAns->OnDblClick = bind(&TFormMain::EditAnsDblClick);
  Label5->OnDblClick = bind(&TFormMain::EditAnsDblClick);
  ListBox1->OnDblClick = bind(&TFormMain::ListBox1DblClick);
  ListBox1->OnKeyDown = [this](TObject& sender, WORD& key, bool alt) {
    ListBox1KeyDown(sender, key, alt);
  };
  // Runs as the menu opens, so its items are enabled by the selection and deletions of that
  // moment.
  PopupMenu1->OnPopup = bind(&TFormMain::PopupMenu1Popup);
  Delete1->OnClick = bind(&TFormMain::Delete1Click);
  DeleteAll->OnClick = bind(&TFormMain::DeleteAllClick);
  // Characters arrive here, apart from the key-down event above: this handler sees to
  // Ctrl+Shift+C, Ctrl+Z and continuing from the answer, the other to F4 and Alt+Down.
  EditEqu->OnKeyPress = [this](TObject& sender, char16_t& key) { EditEquKeyPress(sender, key); };
  CopyAnswer1->OnClick = bind(&TFormMain::CopyAnswerClick);
  Copy1->OnClick = bind(&TFormMain::CopySelectionClick);
  PopupMenuHistory->OnPopup = bind(&TFormMain::PopupMenuHistoryPopup);
  KeepHistory1->OnClick = bind(&TFormMain::KeepHistoryClick);
  ClearHistory1->OnClick = bind(&TFormMain::ClearHistoryClick);
  Undo1->OnClick = bind(&TFormMain::Undo1Click);
}

}  // namespace nomiku

// The main window's controls: positions, sizes, captions, hints and fonts (96-DPI pixels).
#include "app/window/control_ids.h"
#include "app/window/form_main.h"
#include "app/window/keypad_layout.h"
#include "app/window/locale_separators.h"

namespace nomiku {
namespace {

const winui::FontSpec kExpressionFont{u"ＭＳ ゴシック", 12, SHIFTJIS_CHARSET};

}  // namespace

void TFormMain::ArrangeChildOrder() {
  // As they are seen: the expression row, the keypad on the left (row by row), then the answer,
  // its switches and the list on the right. Assistive technology lists them so, and Tab follows.
  std::vector<winui::TControl*> keypad;
  for (auto& key : KeypadButtons) keypad.push_back(key.get());
  keypad.insert(keypad.end(), {ButtonEnter.get(), ButtonLeft.get(), ButtonRight.get(),
                               ButtonDel.get(), Button32.get()});
  winui::SortByPlace(keypad);
  std::vector<winui::TControl*> order{Label4.get(), EditEqu.get(), ComboBoxEqu.get()};
  order.insert(order.end(), keypad.begin(), keypad.end());
  order.insert(order.end(), {Label5.get(), EditAns.get(), CheckBoxHex.get(), Label1.get(),
                             NumberBox1.get(), Label3.get(), ListBox1.get()});
  SetChildOrder(order);
}

void TFormMain::CreateControls() {
  using winui::DesignRect;
  HFONT expression_font = MakeFont(kExpressionFont);

  Label4 = std::make_unique<winui::TLabel>(*this, u"Label4", kIdLabel4, u"式",
                                           DesignRect{8, 12, 12, 13});
  ComboBoxEqu = std::make_unique<winui::TComboBox>(*this, u"ComboBoxEqu", kIdComboBoxEqu,
                                                   DesignRect{24, 8, 393, 20}, expression_font);
  ComboBoxEqu->SetImeClosed(true);
  ComboBoxEqu->SetAccessibleName(u"履歴");
  ComboBoxEqu->SetEditReadOnly(true);
  // The expression box lies over the combo box's edit part; the drop-down button stays
  // visible at its right.
  EditEqu =
      std::make_unique<winui::TEdit>(*this, u"EditEqu", kIdEditEqu, DesignRect{24, 8, 377, 20});
  EditEqu->SetFont(expression_font);
  EditEqu->SetImeClosed(true);
  EditEqu->SetAccessibleName(u"式");
  EditEqu->RemoveLengthLimit();

  Label5 = std::make_unique<winui::TLabel>(*this, u"Label5", kIdLabel5, u"答え",
                                           DesignRect{229, 39, 21, 13});
  // The hint is also the label's description for assistive technology.
  Label5->SetHint(u"ダブルクリックか " + kInsertAnswerKey.Text() + u" で答えを代入");
  EditAns =
      std::make_unique<winui::TEdit>(*this, u"EditAns", kIdEditAns, DesignRect{256, 36, 160, 21});
  EditAns->SetAccessibleName(u"答え");
  EditAns->SetAnnounceChanges(true);
  CheckBoxHex = std::make_unique<winui::TCheckBox>(*this, u"CheckBoxHex", kIdCheckBoxHex,
                                                   u"16進表示", DesignRect{229, 58, 68, 17});
  Label1 = std::make_unique<winui::TLabel>(*this, u"Label1", kIdLabel1, u"表示桁",
                                           DesignRect{329, 64, 36, 13});
  NumberBox1 = std::make_unique<winui::TNumberBox>(*this, u"NumberBox1", kIdNumberBox1,
                                                   DesignRect{367, 61, 49, 21}, 0, 16, 15);
  NumberBox1->SetAccessibleName(u"表示桁");
  Label3 = std::make_unique<winui::TLabel>(*this, u"Label3", kIdLabel3, u"ユーザ定義定数",
                                           DesignRect{248, 80, 78, 13});
  ListBox1 = std::make_unique<winui::TListBox>(*this, u"ListBox1", kIdListBox1,
                                               DesignRect{248, 96, 169, 85}, 13);
  ListBox1->SetAccessibleName(u"ユーザ定義定数");

  PopupMenu1 = std::make_unique<winui::TPopupMenu>(u"PopupMenu1");
  Delete1 = &PopupMenu1->Add(u"Delete1", u"削除", winui::ShortCut{VK_DELETE, true});
  DeleteAll = &PopupMenu1->Add(u"DeleteAll", u"すべて削除");
  ListBox1->SetPopupMenu(PopupMenu1.get());

  for (const KeypadKey& key : KeypadKeys()) {
    std::u16string name = u"Button";
    for (char c : std::to_string(key.number)) name += static_cast<char16_t>(c);
    const std::u16string caption = KeypadCaption(key, UserNumberSeparators().decimal);
    auto button = std::make_unique<winui::TButton>(
        *this, name, kIdKeypadBase + key.number, caption,
        DesignRect{key.left, key.top, key.width, kKeypadKeyHeight});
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
  Button32 = std::make_unique<winui::TButton>(*this, u"Button32", kIdButtonClear, u"Clear",
                                              DesignRect{192, 136, 41, 21});
  NameKey(*Button32, u"クリア", winui::ShortCut{VK_ESCAPE}.Text());
  ArrangeChildOrder();
}

void TFormMain::BindEvents() {
  auto bind = [this](void (TFormMain::*handler)(TObject&)) {
    return [this, handler](TObject& sender) { (this->*handler)(sender); };
  };
  ButtonEnter->OnClick = bind(&TFormMain::ButtonEnterClick);
  NumberBox1->OnChange = bind(&TFormMain::NumberBox1Change);
  CheckBoxHex->OnClick = bind(&TFormMain::NumberBox1Change);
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
  PopupMenu1->OnPopup = bind(&TFormMain::PopupMenu1Popup);
  Delete1->OnClick = bind(&TFormMain::Delete1Click);
  DeleteAll->OnClick = bind(&TFormMain::DeleteAllClick);
}

}  // namespace nomiku

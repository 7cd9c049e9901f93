#include "winui/check_box.h"

#include "winui/style_manager.h"

namespace winui {

TCheckBox::TCheckBox(TForm& owner, std::u16string name, int id, const std::u16string& caption,
                     DesignRect rect)
    : TControl(owner, std::move(name), id) {
  Create(L"Button", caption, BS_AUTOCHECKBOX, 0, rect);
}

bool TCheckBox::Checked() const { return SendMessageW(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED; }

void TCheckBox::SetChecked(bool checked) {
  SendMessageW(Handle(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TCheckBox::HandleCommand(WORD notification) {
  if (notification == BN_CLICKED) Fire(OnClick);
}

HBRUSH TCheckBox::HandleCtlColor(HDC dc) {
  HBRUSH brush = TControl::HandleCtlColor(dc);
  SetBkMode(dc, TRANSPARENT);
  return brush;
}

}  // namespace winui

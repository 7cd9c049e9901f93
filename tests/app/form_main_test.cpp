// The main window in this process, with the real expression library: the handlers that the
// end-to-end tests cannot observe from outside (system-menu check mark, popup menu states,
// repeated close queries).
#include "app/window/form_main.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>

#include "app/core/eval_error_value.h"
#include "app/window/control_ids.h"
#include "common/settings/mem_ini_file.h"
#include "common/text/wide_text.h"
#include "winui/application.h"

namespace nomiku {
namespace {

struct SystemMenuState {
  int separators = 0;
  int stay_on_top_items = 0;
  bool checked = false;
};

SystemMenuState ReadSystemMenu(HWND window) {
  SystemMenuState state;
  HMENU menu = GetSystemMenu(window, FALSE);
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STATE;
    GetMenuItemInfoW(menu, i, TRUE, &info);
    if (info.fType & MFT_SEPARATOR) ++state.separators;
    if (info.wID == kStayOnTopCommand) {
      ++state.stay_on_top_items;
      state.checked = (info.fState & MFS_CHECKED) != 0;
    }
  }
  return state;
}

class FormMainTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    winui::Application().Initialize();
    library_ = LoadLibraryW(L"Vexal.dll");
    ASSERT_NE(library_, nullptr);
    evaluate_ = reinterpret_cast<VexalEvalWFunc>(
        reinterpret_cast<void*>(GetProcAddress(library_, "VexalEvalW")));
    ASSERT_NE(evaluate_, nullptr);
  }

  void SetUp() override {
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    path_ = FromWide(folder) + u"nomiku-form-test-" +
            FromUtf8(std::to_string(GetCurrentProcessId())) + u".ini";
    DeleteFileW(WidePtr(path_));
  }
  void TearDown() override { DeleteFileW(WidePtr(path_)); }

  void WriteSettings(const std::string& text) {
    HANDLE file = CreateFileW(WidePtr(path_), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
  }
  void Calculate(TFormMain& form, const std::u16string& text) {
    form.EditEqu->SetText(text);
    form.ButtonEnterClick(*form.ButtonEnter);
  }

  static inline HMODULE library_ = nullptr;
  static inline VexalEvalWFunc evaluate_ = nullptr;
  std::u16string path_;
};

TEST_F(FormMainTest, StayOnTopSwitchLivesInTheSystemMenu) {
  MemIniFile settings(path_);
  TFormMain form(settings, evaluate_);
  SystemMenuState state = ReadSystemMenu(form.Handle());
  EXPECT_EQ(state.stay_on_top_items, 1);
  EXPECT_FALSE(state.checked);
  int separators = state.separators;

  form.HandleSysCommand(kStayOnTopCommand, 0);
  state = ReadSystemMenu(form.Handle());
  EXPECT_TRUE(state.checked);
  EXPECT_TRUE(GetWindowLongW(form.Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  form.HandleSysCommand(kStayOnTopCommand, 0);
  state = ReadSystemMenu(form.Handle());
  EXPECT_FALSE(state.checked);
  EXPECT_FALSE(GetWindowLongW(form.Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_EQ(state.stay_on_top_items, 1);
  EXPECT_EQ(state.separators, separators);
}

TEST_F(FormMainTest, SavedStayOnTopComesBackChecked) {
  WriteSettings("[Option]\r\nStayOnTop=1\r\n");
  MemIniFile settings(path_);
  TFormMain form(settings, evaluate_);
  EXPECT_TRUE(form.StayOnTop());
  EXPECT_TRUE(ReadSystemMenu(form.Handle()).checked);
}

TEST_F(FormMainTest, MinimiseCommandMinimisesTheWindow) {
  MemIniFile settings(path_);
  TFormMain form(settings, evaluate_);
  winui::Application().SetMainForm(&form);
  form.Show();
  form.HandleSysCommand(0xF020, 0);
  EXPECT_TRUE(IsIconic(form.Handle()));
  winui::Application().SetMainForm(nullptr);
}

TEST_F(FormMainTest, PopupMenuItemsFollowTheList) {
  MemIniFile settings(path_);
  TFormMain form(settings, evaluate_);
  form.PopupMenu1Popup(*form.PopupMenu1);
  EXPECT_FALSE(form.Delete1->Enabled());
  EXPECT_FALSE(form.DeleteAll->Enabled());

  Calculate(form, u"a=1");
  Calculate(form, u"b=2");
  form.PopupMenu1Popup(*form.PopupMenu1);
  EXPECT_FALSE(form.Delete1->Enabled());
  EXPECT_TRUE(form.DeleteAll->Enabled());
  // Ctrl+Delete with nothing selected does nothing.
  EXPECT_TRUE(form.PopupMenu1->IsShortCut(VK_DELETE, true, false, false));
  EXPECT_EQ(form.ListBox1->Count(), 2);

  form.ListBox1->SetItemIndex(1);
  EXPECT_TRUE(form.PopupMenu1->IsShortCut(VK_DELETE, true, false, false));
  ASSERT_EQ(form.ListBox1->Count(), 1);
  EXPECT_EQ(form.ListBox1->Item(0), u"b=2");
}

TEST_F(FormMainTest, ReassignedNameMovesToTheTopAndFailuresChangeNothing) {
  MemIniFile settings(path_);
  TFormMain form(settings, evaluate_);
  Calculate(form, u"x=1");
  Calculate(form, u"y=2");
  Calculate(form, u"X=5");
  ASSERT_EQ(form.ListBox1->Count(), 2);
  EXPECT_EQ(form.ListBox1->Item(0), u"X=5");
  EXPECT_EQ(form.ListBox1->Item(1), u"y=2");
  EXPECT_EQ(form.ComboBoxEqu->Count(), 3);

  Calculate(form, u"z=1/0");
  EXPECT_EQ(form.EditAns->Text(), u"error!!");
  EXPECT_EQ(form.LastAnswer(), kEvalErrorValue);
  EXPECT_EQ(form.ListBox1->Count(), 2);
  EXPECT_EQ(form.ComboBoxEqu->Count(), 3);
  EXPECT_EQ(form.EditEqu->Text(), u"z=1/0");
}

// The library leaves overflow and invalid operations unmasked after a failure; the program's
// own arithmetic keeps the setting it had.
TEST_F(FormMainTest, FailedCalculationKeepsTheProgramsFloatingPointSetting) {
  MemIniFile settings(path_);
  TFormMain form(settings, evaluate_);
  uint16_t before;
  asm volatile("fnstcw %0" : "=m"(before));
  Calculate(form, u"1e200*1e200");
  EXPECT_EQ(form.EditAns->Text(), u"error!!");
  uint16_t after;
  asm volatile("fnstcw %0" : "=m"(after));
  EXPECT_EQ(after & 0x1F3F, before & 0x1F3F);
  // Arithmetic that overflows now gives infinity instead of trapping.
  volatile double big = 1e300;
  volatile double product = big * big;
  EXPECT_TRUE(product > 1e308);
}

TEST_F(FormMainTest, AnswerHistoryAndDisplaySwitchesFeedTheExpressionBox) {
  MemIniFile settings(path_);
  TFormMain form(settings, evaluate_);
  // Before the first calculation the answer is 0; a double-click on the label inserts it.
  form.EditEqu->SetText(u"2*");
  form.EditEqu->SetSelection(2, 0);
  form.Label5->OnDblClick(*form.Label5);
  EXPECT_EQ(form.EditEqu->Text(), u"2*0");
  EXPECT_EQ(form.EditEqu->SelStart(), 3);

  Calculate(form, u"1/3");
  EXPECT_EQ(form.EditAns->Text(), u"0.333333333333333");
  form.CheckBoxHex->SetChecked(true);
  form.NumberBox1Change(*form.CheckBoxHex);
  EXPECT_EQ(form.EditAns->Text(), u"0x0000");
  EXPECT_FALSE(form.NumberBox1->Enabled());
  // The inserted answer is the general form whatever the box shows.
  form.EditEqu->SetText(u"");
  form.EditAnsDblClick(*form.EditAns);
  EXPECT_EQ(form.EditEqu->Text(), u"0.333333333333333");
  form.CheckBoxHex->SetChecked(false);
  form.NumberBox1Change(*form.CheckBoxHex);
  EXPECT_TRUE(form.NumberBox1->Enabled());
  form.NumberBox1->SetValue(0);
  EXPECT_EQ(form.EditAns->Text(), u"0");

  // Picking a history entry replaces the whole text and puts the caret at the start.
  Calculate(form, u"2+3");
  form.EditEqu->SetText(u"junk");
  form.ComboBoxEqu->SetItemIndex(1);
  form.ComboBoxEqu->HandleCommand(CBN_SELCHANGE);
  EXPECT_EQ(form.EditEqu->Text(), u"1/3");
  EXPECT_EQ(form.EditEqu->SelStart(), 0);
  EXPECT_EQ(form.EditEqu->SelLength(), 0);
}

TEST_F(FormMainTest, CloseQueryCanRunAgainAfterAShutdownThatDidNotHappen) {
  MemIniFile settings(path_);
  TFormMain form(settings, evaluate_);
  Calculate(form, u"a=1");
  bool can_close = false;
  form.FormCloseQuery(form, can_close);
  EXPECT_TRUE(can_close);
  EXPECT_EQ(MemIniFile(path_).ReadInteger(u"userValList", u"Count", -1), 1);

  Calculate(form, u"b=2");
  form.FormCloseQuery(form, can_close);
  MemIniFile reread(path_);
  EXPECT_EQ(reread.ReadInteger(u"userValList", u"Count", -1), 2);
  EXPECT_EQ(reread.ReadString(u"userValList", u"0", u""), u"b,2");
  EXPECT_TRUE(reread.ValueExists(u"FormMain", u"Left"));
  EXPECT_EQ(reread.ReadString(u"Option", u"StayOnTop", u""), u"0");
}

}  // namespace
}  // namespace nomiku

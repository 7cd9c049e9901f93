// The main window in this process, with the real expression library: the handlers that the
// end-to-end tests cannot observe from outside (system-menu check mark, popup menu states,
// repeated close queries).
#include "app/window/form_main.h"

#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cwchar>
#include <memory>
#include <vector>

#include "app/core/eval_error_value.h"
#include "app/window/control_ids.h"
#include "common/settings/mem_ini_file.h"
#include "common/text/wide_text.h"
#include "tests/e2e/pixel_capture.h"
#include "winui/application.h"
#include "winui/style_manager.h"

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

// The pixels of `rect` (client coordinates of `window`) as the window shows them.
std::vector<uint32_t> WindowPixels(HWND window, const RECT& rect) {
  HDC dc = GetDCEx(window, nullptr, DCX_CACHE);
  std::vector<uint32_t> pixels = CapturePixels(dc, rect);
  ReleaseDC(window, dc);
  return pixels;
}

// How many pixels differ between two captures of one rectangle (captures of different sizes are a
// failure).
size_t DifferingPixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  EXPECT_EQ(a.size(), b.size());
  size_t differing = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) differing += a[i] != b[i];
  return differing;
}

// A control's window rectangle in the client coordinates of its parent.
RECT RectInParent(HWND control) {
  RECT r;
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// Runs the thread's messages until `done` holds or `milliseconds` have passed.
template <typename Done>
bool PumpUntil(Done done, ULONGLONG milliseconds = 5000) {
  const ULONGLONG end = GetTickCount64() + milliseconds;
  while (!done() && GetTickCount64() < end) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    Sleep(5);
  }
  return done();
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
    TearDown();
  }
  // The store keeps the previous content as a backup and starts from it when the file is
  // missing, and saves under a lock file beside it: all go.
  void TearDown() override {
    DeleteFileW(WidePtr(path_));
    DeleteFileW(WidePtr(MemIniFile::BackupPath(path_)));
    DeleteFileW(WidePtr(platform_file::FileUpdateLock::LockPath(path_)));
  }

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

// The history box is a stand-in until the window has been shown and painted; the real box then
// takes its place, below the expression box, and the part of it that shows (its drop-down
// button, right of the expression box) looks exactly as the stand-in did, in every style.
TEST_F(FormMainTest, HistoryBoxStandsInUntilShownAndLooksTheSame) {
  winui::StyleManager& styles = winui::StyleManager::Instance();
  const std::u16string start_style = styles.ActiveStyleName();
  for (const std::u16string& style : styles.StyleNames()) {
    SCOPED_TRACE(ToUtf8(style));
    ASSERT_TRUE(styles.TrySetStyle(style));
    MemIniFile settings(path_);
    TFormMain form(settings, evaluate_);
    winui::TComboBox& history = *form.ComboBoxEqu;
    ASSERT_TRUE(history.CreationPending());
    EXPECT_EQ(history.Count(), 0);
    EXPECT_FALSE(history.DroppedDown());
    const RECT stand_in = RectInParent(history.Handle());
    const RECT edit = RectInParent(form.EditEqu->Handle());
    RECT visible = stand_in;
    visible.left = edit.right;
    ASSERT_LT(visible.left, visible.right);

    form.Show();
    const std::vector<uint32_t> before = WindowPixels(form.Handle(), visible);
    ASSERT_TRUE(PumpUntil([&] { return !history.CreationPending(); }));
    RedrawWindow(form.Handle(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    const std::vector<uint32_t> after = WindowPixels(form.Handle(), visible);

    wchar_t class_name[32] = {};
    GetClassNameW(history.Handle(), class_name, 32);
    EXPECT_STREQ(class_name, L"ComboBox");
    const RECT real = RectInParent(history.Handle());
    EXPECT_EQ(real.left, stand_in.left);
    EXPECT_EQ(real.top, stand_in.top);
    EXPECT_EQ(real.right, stand_in.right);
    EXPECT_EQ(real.bottom, stand_in.bottom);
    bool edit_above = false;
    for (HWND w = form.EditEqu->Handle(); w; w = GetWindow(w, GW_HWNDNEXT))
      edit_above |= w == history.Handle();
    EXPECT_TRUE(edit_above);
    EXPECT_EQ(DifferingPixels(before, after), 0u) << "of " << before.size() << " pixels";
  }
  styles.TrySetStyle(start_style);
}

// Used before the window is shown (the Enter action, or opening the list), the history box
// makes its real window at once.
TEST_F(FormMainTest, HistoryBoxIsMadeWhenFirstUsed) {
  MemIniFile settings(path_);
  TFormMain form(settings, evaluate_);
  ASSERT_TRUE(form.ComboBoxEqu->CreationPending());
  Calculate(form, u"1+2");
  EXPECT_FALSE(form.ComboBoxEqu->CreationPending());
  EXPECT_EQ(form.ComboBoxEqu->Count(), 1);
  EXPECT_EQ(form.ComboBoxEqu->Item(0), u"1+2");
}

TEST_F(FormMainTest, SavedStayOnTopComesBackChecked) {
  WriteSettings("[Option]\r\nStayOnTop=1\r\n");
  MemIniFile settings(path_);
  TFormMain form(settings, evaluate_);
  EXPECT_TRUE(form.StayOnTop());
  EXPECT_TRUE(ReadSystemMenu(form.Handle()).checked);
}

// Saved "stay on top" holds once the start is complete (the history box's list, a window of its
// own, is made after the window became topmost): a window shown later stays below it.
TEST_F(FormMainTest, SavedStayOnTopHoldsOnceTheStartIsComplete) {
  WriteSettings("[Option]\r\nStayOnTop=1\r\n");
  MemIniFile settings(path_);
  TFormMain form(settings, evaluate_);
  form.Show();
  ASSERT_TRUE(PumpUntil([&] { return !form.ComboBoxEqu->CreationPending(); }));
  HWND other = CreateWindowExW(0, L"Static", L"other", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr,
                               nullptr, nullptr, nullptr);
  ASSERT_NE(other, nullptr);
  SetForegroundWindow(other);
  PumpUntil([] { return false; }, 300);
  EXPECT_TRUE(GetWindowLongW(form.Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  bool other_below = false;
  for (HWND w = GetWindow(form.Handle(), GW_HWNDNEXT); w; w = GetWindow(w, GW_HWNDNEXT))
    other_below |= w == other;
  EXPECT_TRUE(other_below);
  DestroyWindow(other);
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

// Windows' high-contrast mode switched on for the life of the object, through the user's setting
// as Windows keeps it; the window is told as Windows tells it.
class ScopedHighContrast {
 public:
  explicit ScopedHighContrast(HWND window) : window_(window) {
    DWORD size = sizeof(old_);
    had_ = RegGetValueW(HKEY_CURRENT_USER, kKey, L"Flags", RRF_RT_REG_SZ, nullptr, old_, &size) ==
           ERROR_SUCCESS;
    Write(L"127");
  }
  ~ScopedHighContrast() {
    if (had_)
      Write(old_);
    else
      RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, L"Flags");
    if (IsWindow(window_))
      SendMessageW(window_, WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0);
    else
      winui::StyleManager::Instance().RefreshSystemColours();
  }
  ScopedHighContrast(const ScopedHighContrast&) = delete;
  ScopedHighContrast& operator=(const ScopedHighContrast&) = delete;

 private:
  static constexpr wchar_t kKey[] = L"Control Panel\\Accessibility\\HighContrast";
  void Write(const wchar_t* flags) {
    RegSetKeyValueW(HKEY_CURRENT_USER, kKey, L"Flags", REG_SZ, flags,
                    static_cast<DWORD>((wcslen(flags) + 1) * sizeof(wchar_t)));
    SendMessageW(window_, WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0);
  }
  HWND window_;
  bool had_ = false;
  wchar_t old_[32] = {};
};

uint32_t SysColour(int index) {
  COLORREF c = GetSysColor(index);
  return (static_cast<uint32_t>(GetRValue(c)) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

// In high contrast the window paints with the system's colours whatever style is chosen, and it
// switches both ways while it runs.
TEST_F(FormMainTest, HighContrastTakesTheSystemColoursAndSwitchesLive) {
  winui::StyleManager& styles = winui::StyleManager::Instance();
  const std::u16string start_style = styles.ActiveStyleName();
  for (const std::u16string& style : styles.StyleNames()) {
    if (style == winui::kSystemStyleName) continue;
    SCOPED_TRACE(ToUtf8(style));
    ASSERT_TRUE(styles.TrySetStyle(style));
    const winui::Rgb styled = styles.Sheet().window;
    ASSERT_NE(styled, SysColour(COLOR_BTNFACE));
    MemIniFile settings(path_);
    TFormMain form(settings, evaluate_);
    form.Show();
    PumpUntil([&] { return !form.ComboBoxEqu->CreationPending(); });
    const RECT corner{2, 2, 3, 3};
    auto background = [&] {
      PumpUntil([] { return false; }, 150);
      return WindowPixels(form.Handle(), corner).at(0);
    };
    EXPECT_EQ(background(), styled);
    {
      ScopedHighContrast contrast(form.Handle());
      EXPECT_TRUE(styles.SystemStyleActive());
      EXPECT_EQ(styles.ActiveStyleName(), style);
      EXPECT_EQ(background(), SysColour(COLOR_BTNFACE));
      // A style chosen meanwhile waits for the mode's end.
      ASSERT_TRUE(styles.TrySetStyle(style));
      EXPECT_EQ(background(), SysColour(COLOR_BTNFACE));
    }
    EXPECT_FALSE(styles.SystemStyleActive());
    EXPECT_EQ(background(), styled);
  }
  styles.TrySetStyle(start_style);
}

// Every control that takes the focus looks different with it, in every style and in high
// contrast (the caret, which blinks, is hidden for the comparison).
TEST_F(FormMainTest, EveryFocusableControlShowsAFocusCueInEveryStyle) {
  winui::StyleManager& styles = winui::StyleManager::Instance();
  const std::u16string start_style = styles.ActiveStyleName();
  std::vector<std::u16string> cases = styles.StyleNames();
  cases.push_back(u"high contrast");
  for (const std::u16string& style : cases) {
    SCOPED_TRACE(ToUtf8(style));
    MemIniFile settings(path_);
    std::unique_ptr<ScopedHighContrast> contrast;
    if (style == u"high contrast") {
      ASSERT_TRUE(styles.TrySetStyle(styles.StyleNames().back()));
    } else {
      ASSERT_TRUE(styles.TrySetStyle(style));
    }
    TFormMain form(settings, evaluate_);
    if (style == u"high contrast") contrast = std::make_unique<ScopedHighContrast>(form.Handle());
    Calculate(form, u"a=1");
    form.Show();
    PumpUntil([&] { return !form.ComboBoxEqu->CreationPending(); });
    const std::vector<winui::TControl*> focusable = {form.EditEqu.get(), form.EditAns.get(),
                                                     form.CheckBoxHex.get(), form.NumberBox1.get(),
                                                     form.ListBox1.get()};
    for (winui::TControl* control : focusable) {
      SCOPED_TRACE(ToUtf8(control->Name()));
      auto look = [&] {
        PumpUntil([] { return false; }, 150);
        HideCaret(nullptr);
        std::vector<uint32_t> pixels = WindowPixels(form.Handle(), RectInParent(control->Handle()));
        ShowCaret(nullptr);
        return pixels;
      };
      winui::TControl* other =
          control == form.EditEqu.get() ? form.EditAns.get() : form.EditEqu.get();
      other->SetFocus();
      const std::vector<uint32_t> without = look();
      control->SetFocus();
      ASSERT_TRUE(control->Focused());
      const std::vector<uint32_t> with = look();
      EXPECT_GE(DifferingPixels(without, with), 8u) << "of " << with.size() << " pixels";
    }
  }
  styles.TrySetStyle(start_style);
}

// An entry wider than the list shows whole in a tip under the pointer, and for the keyboard
// while it is selected; an entry that fits shows none.
TEST_F(FormMainTest, LongListEntryShowsWholeInATip) {
  MemIniFile settings(path_);
  TFormMain form(settings, evaluate_);
  Calculate(form, u"short=1");
  Calculate(form, u"averyveryverylongnameforavalue=123456789.123456");
  form.Show();
  PumpUntil([&] { return !form.ComboBoxEqu->CreationPending(); });
  winui::TListBox& list = *form.ListBox1;
  ASSERT_EQ(list.Count(), 2);
  auto tip_text = [&]() -> std::u16string {
    HWND tip = list.TipHandle();
    if (!tip || !IsWindowVisible(tip)) return u"";
    wchar_t text[256] = {};
    TTTOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.hwnd = list.Handle();
    tool.uId = 1;
    tool.lpszText = text;
    SendMessageW(tip, TTM_GETTEXTW, 256, reinterpret_cast<LPARAM>(&tool));
    return FromWide(text);
  };
  auto point_at = [&](int index) {
    RECT item{};
    SendMessageW(list.Handle(), LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&item));
    SendMessageW(list.Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(item.left + 4, item.top + 2));
    PumpUntil([] { return false; }, 100);
  };
  point_at(0);
  EXPECT_EQ(tip_text(), u"averyveryverylongnameforavalue=123456789.123456");
  RECT tip_rect{};
  GetWindowRect(list.TipHandle(), &tip_rect);
  RECT list_rect{};
  GetWindowRect(list.Handle(), &list_rect);
  EXPECT_GT(tip_rect.right, list_rect.right) << "the tip shows more than the list";
  point_at(1);
  EXPECT_EQ(tip_text(), u"");
  SendMessageW(list.Handle(), WM_MOUSELEAVE, 0, 0);

  // With the keyboard.
  list.SetFocus();
  list.SetItemIndex(1);
  SendMessageW(list.Handle(), WM_KEYDOWN, VK_UP, 0);
  PumpUntil([] { return false; }, 100);
  EXPECT_EQ(list.ItemIndex(), 0);
  EXPECT_EQ(tip_text(), u"averyveryverylongnameforavalue=123456789.123456");
  form.EditEqu->SetFocus();
  EXPECT_EQ(tip_text(), u"");
}

}  // namespace
}  // namespace nomiku

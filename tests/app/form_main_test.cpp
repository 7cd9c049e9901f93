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
#include "app/window/keypad_layout.h"
#include "common/settings/mem_ini_file.h"
#include "common/text/wide_text.h"
#include "product_names.h"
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
    library_ = LoadLibraryW(L"" NOMIKU_LIBRARY_FILE);
    ASSERT_NE(library_, nullptr);
    evaluate_ = reinterpret_cast<VexalEvalWFunc>(
        reinterpret_cast<void*>(GetProcAddress(library_, "VexalEvalW")));
    ASSERT_NE(evaluate_, nullptr);
    evaluate_ex_ = reinterpret_cast<VexalEvalExWFunc>(
        reinterpret_cast<void*>(GetProcAddress(library_, "VexalEvalExW")));
    ASSERT_NE(evaluate_ex_, nullptr);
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
  static inline VexalEvalExWFunc evaluate_ex_ = nullptr;
  std::u16string path_;
};

// A library without VexalEvalExW (an older one) gives no degree mode: the switch is off and
// disabled, and the user's choice stays in the settings for a library that has it.
TEST_F(FormMainTest, DegreeModeNeedsTheEntryPointWithFlags) {
  WriteSettings("[Option]\r\nDegrees=1\r\n");
  {
    MemIniFile settings(path_);
    TFormMain form(settings, VexalEntryPoints{evaluate_});
    EXPECT_FALSE(form.CheckBoxDegrees->Enabled());
    EXPECT_FALSE(form.CheckBoxDegrees->Checked());
    Calculate(form, u"sin(30)");
    EXPECT_EQ(form.EditAns->Text(), u"-0.988031624092862");
    bool can_close = true;
    form.FormCloseQuery(form, can_close);
  }
  EXPECT_EQ(MemIniFile(path_).ReadString(u"Option", u"Degrees", u""), u"1");
  MemIniFile settings(path_);
  TFormMain form(settings, VexalEntryPoints{evaluate_, evaluate_ex_});
  EXPECT_TRUE(form.CheckBoxDegrees->Enabled());
  EXPECT_TRUE(form.CheckBoxDegrees->Checked());
  Calculate(form, u"sin(30)");
  EXPECT_EQ(form.EditAns->Text(), u"0.5");
}

TEST_F(FormMainTest, StayOnTopSwitchLivesInTheSystemMenu) {
  MemIniFile settings(path_);
  TFormMain form(settings, VexalEntryPoints{evaluate_});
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
    TFormMain form(settings, VexalEntryPoints{evaluate_});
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
  TFormMain form(settings, VexalEntryPoints{evaluate_});
  ASSERT_TRUE(form.ComboBoxEqu->CreationPending());
  Calculate(form, u"1+2");
  EXPECT_FALSE(form.ComboBoxEqu->CreationPending());
  EXPECT_EQ(form.ComboBoxEqu->Count(), 1);
  EXPECT_EQ(form.ComboBoxEqu->Item(0), u"1+2");
}

TEST_F(FormMainTest, SavedStayOnTopComesBackChecked) {
  WriteSettings("[Option]\r\nStayOnTop=1\r\n");
  MemIniFile settings(path_);
  TFormMain form(settings, VexalEntryPoints{evaluate_});
  EXPECT_TRUE(form.StayOnTop());
  EXPECT_TRUE(ReadSystemMenu(form.Handle()).checked);
}

// Saved "stay on top" holds once the start is complete (the history box's list, a window of its
// own, is made after the window became topmost): a window shown later stays below it.
TEST_F(FormMainTest, SavedStayOnTopHoldsOnceTheStartIsComplete) {
  WriteSettings("[Option]\r\nStayOnTop=1\r\n");
  MemIniFile settings(path_);
  TFormMain form(settings, VexalEntryPoints{evaluate_});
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
  TFormMain form(settings, VexalEntryPoints{evaluate_});
  winui::Application().SetMainForm(&form);
  form.Show();
  form.HandleSysCommand(0xF020, 0);
  EXPECT_TRUE(IsIconic(form.Handle()));
  winui::Application().SetMainForm(nullptr);
}

TEST_F(FormMainTest, PopupMenuItemsFollowTheList) {
  MemIniFile settings(path_);
  TFormMain form(settings, VexalEntryPoints{evaluate_});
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
  TFormMain form(settings, VexalEntryPoints{evaluate_});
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

// With the diagnostic entry point, a failure is placed and explained in the status line and the
// fault selected; with a library that lacks it, "error!!" alone, as before. Either way a fault
// of the program's own (a misplaced separator) is found before the library is asked.
TEST_F(FormMainTest, StatusLineTellsWhereAndWhyWhenTheLibraryCanSay) {
  VexalEntryPoints full{evaluate_};
  full.evaluate_ex = reinterpret_cast<VexalEvalExWFunc>(
      reinterpret_cast<void*>(GetProcAddress(library_, "VexalEvalExW")));
  full.error_text = reinterpret_cast<VexalErrorTextWFunc>(
      reinterpret_cast<void*>(GetProcAddress(library_, "VexalErrorTextW")));
  ASSERT_NE(full.evaluate_ex, nullptr);
  MemIniFile settings(path_);
  {
    TFormMain form(settings, full);
    Calculate(form, u"2+3;4");
    EXPECT_EQ(form.EditAns->Text(), u"error!!");
    EXPECT_EQ(form.StatusLine->Text(), u"4文字目: この文字はここでは使えません");
    EXPECT_EQ(form.EditEqu->SelStart(), 3);
    EXPECT_EQ(form.EditEqu->SelLength(), 1);
    Calculate(form, u"1+1");
    EXPECT_EQ(form.StatusLine->Text(), u"");
  }
  TFormMain old(settings, VexalEntryPoints{evaluate_});
  old.EditEqu->SetText(u"2+3;4");
  old.EditEqu->SetSelection(5, 0);
  old.ButtonEnterClick(*old.ButtonEnter);
  EXPECT_EQ(old.EditAns->Text(), u"14");  // the old reading skips ";": 2+3·4
  Calculate(old, u"1/0");
  EXPECT_EQ(old.EditAns->Text(), u"error!!");
  EXPECT_EQ(old.StatusLine->Text(), u"");
  Calculate(old, u"1,5");
  EXPECT_EQ(old.StatusLine->Text(),
            u"2文字目: 桁区切り「,」は 1,234 のように3桁ごとにだけ使えます");
}

// The library leaves overflow and invalid operations unmasked after a failure; the program's
// own arithmetic keeps the setting it had.
TEST_F(FormMainTest, FailedCalculationKeepsTheProgramsFloatingPointSetting) {
  MemIniFile settings(path_);
  TFormMain form(settings, VexalEntryPoints{evaluate_});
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
  TFormMain form(settings, VexalEntryPoints{evaluate_});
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
  TFormMain form(settings, VexalEntryPoints{evaluate_});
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
    TFormMain form(settings, VexalEntryPoints{evaluate_});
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
    TFormMain form(settings, VexalEntryPoints{evaluate_});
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

// What LookAtTipAndCloseMenu saw while a popup menu was open.
HWND g_tip_to_watch = nullptr;
HWND g_tip_during_menu = nullptr;  // the menu's window
bool g_tip_shown_during_menu = true;
void CALLBACK LookAtTipAndCloseMenu(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  g_tip_during_menu = FindWindowW(L"#32768", nullptr);
  g_tip_shown_during_menu = IsWindowVisible(g_tip_to_watch) != FALSE;
  EndMenu();
}

// An entry wider than the list shows whole in a tip under the pointer, and for the keyboard
// while it is selected; an entry that fits shows none.
TEST_F(FormMainTest, LongListEntryShowsWholeInATip) {
  MemIniFile settings(path_);
  TFormMain form(settings, VexalEntryPoints{evaluate_});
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

  // While the list's menu is open the tip is gone: it would lie over the menu.
  g_tip_during_menu = nullptr;
  g_tip_shown_during_menu = true;
  g_tip_to_watch = list.TipHandle();
  SetTimer(nullptr, 0, 300, LookAtTipAndCloseMenu);
  SendMessageW(form.Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list.Handle()), -1);
  EXPECT_NE(g_tip_during_menu, nullptr) << "no menu opened";
  EXPECT_FALSE(g_tip_shown_during_menu);

  form.EditEqu->SetFocus();
  EXPECT_EQ(tip_text(), u"");
}

// Counts the menu key's commands that reach a window (and keeps them from it).
int g_menu_keys = 0;
LRESULT CALLBACK CountMenuKeys(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                               DWORD_PTR) {
  if (message == WM_SYSCOMMAND && (wparam & 0xFFF0) == SC_KEYMENU) {
    ++g_menu_keys;
    return 0;
  }
  return DefSubclassProc(window, message, wparam, lparam);
}

// Alt+Down in the expression box is taken whole: releasing Alt afterwards is no press of the menu
// key, which would put the window into menu mode and take the next key.
TEST_F(FormMainTest, AltDownInTheExpressionLeavesNoMenuKeyBehind) {
  MemIniFile settings(path_);
  TFormMain form(settings, VexalEntryPoints{evaluate_});
  form.Show();
  PumpUntil([&] { return !form.ComboBoxEqu->CreationPending(); });
  g_menu_keys = 0;
  ASSERT_TRUE(SetWindowSubclass(form.Handle(), CountMenuKeys, 1, 0));
  HWND edit = form.EditEqu->Handle();
  constexpr LPARAM kAltHeld = 1 << 29;
  auto alt_and = [&](WPARAM key) {
    SendMessageW(edit, WM_SYSKEYDOWN, VK_MENU, 1 | kAltHeld);
    // Alt is let go before the arrow, as a quick hand does.
    if (key) SendMessageW(edit, WM_SYSKEYDOWN, key, 1 | kAltHeld);
    SendMessageW(edit, WM_SYSKEYUP, VK_MENU, 1 | (1u << 30) | (1u << 31));
    if (key) SendMessageW(edit, WM_KEYUP, key, 1 | (1u << 30) | (1u << 31));
  };
  alt_and(0);  // Alt alone is the menu key
  EXPECT_EQ(g_menu_keys, 1);
  alt_and(VK_DOWN);
  EXPECT_EQ(g_menu_keys, 1) << "the release of Alt after Alt+Down was taken as the menu key";
  RemoveWindowSubclass(form.Handle(), CountMenuKeys, 1);
}

// The system's fonts at another size for this process while the object lives (the system is
// told nothing and the user's settings stay as they are).
class ScopedSystemFontSize {
 public:
  explicit ScopedSystemFontSize(int pixels) {
    old_.cbSize = sizeof(old_);
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(old_), &old_, 0);
    NONCLIENTMETRICSW larger = old_;
    for (LOGFONTW* font : {&larger.lfMenuFont, &larger.lfCaptionFont, &larger.lfSmCaptionFont,
                           &larger.lfStatusFont, &larger.lfMessageFont}) {
      font->lfHeight = -pixels;
      font->lfWidth = 0;
    }
    larger.iMenuHeight = pixels + 8;
    SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, sizeof(larger), &larger, 0);
  }
  ~ScopedSystemFontSize() {
    SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, sizeof(old_), &old_, 0);
  }
  ScopedSystemFontSize(const ScopedSystemFontSize&) = delete;
  ScopedSystemFontSize& operator=(const ScopedSystemFontSize&) = delete;

 private:
  NONCLIENTMETRICSW old_{};
};

// What MeasureMenuAndClose found in the open menu: each item's width and the widths its caption
// and shortcut need in the system's menu font.
struct MenuRoom {
  int item_width;
  int text_width;
};
std::vector<MenuRoom> g_menu_room;
void CALLBACK MeasureMenuAndClose(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  HWND menu_window = FindWindowW(L"#32768", nullptr);
  HMENU menu = reinterpret_cast<HMENU>(SendMessageW(menu_window, MN_GETHMENU, 0, 0));
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
  HFONT font = CreateFontIndirectW(&metrics.lfMenuFont);
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  for (const wchar_t* text : {L"削除\tCtrl+Del", L"すべて削除"}) {
    const int i = static_cast<int>(g_menu_room.size());
    RECT item{};
    GetMenuItemRect(nullptr, menu, static_cast<UINT>(i), &item);
    std::wstring caption = text;
    std::wstring shortcut;
    if (size_t tab = caption.find(L'\t'); tab != std::wstring::npos) {
      shortcut = caption.substr(tab + 1);
      caption.resize(tab);
    }
    SIZE a{}, b{};
    GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &a);
    GetTextExtentPoint32W(dc, shortcut.c_str(), static_cast<int>(shortcut.size()), &b);
    g_menu_room.push_back({static_cast<int>(item.right - item.left), a.cx + b.cx});
  }
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  DeleteObject(font);
  EndMenu();
}

// With the system's fonts at 22 pixels the menu's items are as wide as their texts in the menu
// font (measured and drawn in it), and the check box's square leaves its caption free.
TEST_F(FormMainTest, LargerSystemFontsCutNothing) {
  winui::StyleManager& styles = winui::StyleManager::Instance();
  const std::u16string start_style = styles.ActiveStyleName();
  ASSERT_TRUE(styles.TrySetStyle(styles.StyleNames().back()));
  ScopedSystemFontSize fonts(22);
  MemIniFile settings(path_);
  TFormMain form(settings, VexalEntryPoints{evaluate_});
  Calculate(form, u"a=1");
  form.Show();
  PumpUntil([&] { return !form.ComboBoxEqu->CreationPending(); });

  g_menu_room.clear();
  form.ListBox1->SetItemIndex(0);
  SetTimer(nullptr, 0, 300, MeasureMenuAndClose);
  SendMessageW(form.Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(form.ListBox1->Handle()),
               -1);
  ASSERT_EQ(g_menu_room.size(), 2u);
  for (const MenuRoom& room : g_menu_room)
    EXPECT_GT(room.item_width, room.text_width + 16) << "text " << room.text_width;

  // Between the square and the caption a column of the window's colour.
  PumpUntil([] { return false; }, 200);
  HWND box = form.CheckBoxHex->Handle();
  RECT client{};
  GetClientRect(box, &client);
  std::vector<uint32_t> pixels = WindowPixels(box, client);
  const uint32_t window = styles.Sheet().window;
  auto column_free = [&](int x) {
    for (int y = 0; y < client.bottom; ++y)
      if (pixels[static_cast<size_t>(y) * client.right + x] != window) return false;
    return true;
  };
  int x = 0;
  while (x < client.right && column_free(x)) ++x;   // before the square
  while (x < client.right && !column_free(x)) ++x;  // the square
  const int gap = x;
  while (x < client.right && column_free(x)) ++x;
  EXPECT_GE(x - gap, 2) << "the square touches the caption";
  EXPECT_LT(x, client.right) << "no caption";
  styles.TrySetStyle(start_style);
}

// The decimal key follows the locale's separator as it is pressed; its name and shortcut follow
// its caption.
TEST_F(FormMainTest, DecimalKeyNameFollowsItsCaption) {
  MemIniFile settings(path_);
  TFormMain form(settings, VexalEntryPoints{evaluate_});
  winui::TButton* decimal = nullptr;
  for (auto& key : form.KeypadButtons)
    if (key->Id() == kIdKeypadBase + kDecimalKeyNumber) decimal = key.get();
  ASSERT_NE(decimal, nullptr);
  const std::u16string separator = decimal->Text();
  decimal->SetText(u"#");  // as if the locale had another separator when the key was made
  form.ButtonClick(*decimal);
  EXPECT_EQ(decimal->Text(), separator);
  EXPECT_EQ(decimal->Accessible().name, separator + u" 小数点");
  EXPECT_EQ(decimal->Accessible().keyboard_shortcut, separator);
}

}  // namespace
}  // namespace nomiku

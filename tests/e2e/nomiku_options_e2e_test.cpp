// End-to-end tests of the window's options: the digit box with its rounding rule (what is shown,
// copied, inserted and continued from), the degree mode, and the history kept between runs.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/window/control_ids.h"
#include "common/settings/mem_ini_file.h"
#include "common/vcl/timed_message_dialog.h"
#include "product_names.h"
#include "tests/e2e/nomiku_driver.h"

namespace nomiku::e2e {
namespace {

using Texts = std::vector<std::wstring>;

std::u16string U16(const std::wstring& text) { return std::u16string(text.begin(), text.end()); }

class NomikuOptionsE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    exe_ = program_folder_.File(L"" NOMIKU_PROGRAM_FILE);
    ASSERT_TRUE(
        CopyFileW((ProgramFolder() + L"\\" NOMIKU_PROGRAM_FILE).c_str(), exe_.c_str(), FALSE));
    ASSERT_TRUE(CopyFileW((ProgramFolder() + L"\\" NOMIKU_LIBRARY_FILE).c_str(),
                          program_folder_.File(L"" NOMIKU_LIBRARY_FILE).c_str(), FALSE));
  }
  std::wstring SettingsPath() const {
    return appdata_.File(L"" NOMIKU_MAKER_FOLDER "\\" NOMIKU_PROGRAM_BASE_NAME ".ini");
  }
  std::wstring HistoryPath() const {
    return appdata_.File(L"" NOMIKU_MAKER_FOLDER "\\" NOMIKU_PROGRAM_BASE_NAME ".history.ini");
  }
  MemIniFile Settings() const { return MemIniFile(U16(SettingsPath())); }

  // Starts the program and waits until the rounding box has its real window (it stands in
  // until the window has been shown).
  RunningNomiku Start() {
    RunningNomiku running = StartNomiku(exe_, appdata_.Path());
    EXPECT_TRUE(running.process->Started());
    EXPECT_NE(running.window.Handle(), nullptr);
    const MainWindow& w = running.window;
    EXPECT_TRUE(
        WaitUntil([&] { return ClassName(w.Control(kIdComboBoxRounding)) == L"ComboBox"; }));
    return running;
  }
  // A fresh expression, Enter, and the answer once it has changed to `answer`.
  static void Calculate(const MainWindow& w, const std::wstring& text, const std::wstring& answer) {
    w.Click(kIdButtonClear);
    w.Type(text);
    w.PressEnter();
    EXPECT_TRUE(WaitUntil([&] { return w.Text(kIdEditAns) == answer; }))
        << Narrow(text) << " shows " << Narrow(w.Text(kIdEditAns)) << ", not " << Narrow(answer);
  }
  static std::string Narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) out += c < 128 ? static_cast<char>(c) : '?';
    return out;
  }
  // Chooses rule `index` of the rounding box as a pick from its list does.
  static void ChooseRounding(const MainWindow& w, int index) {
    HWND box = w.Control(kIdComboBoxRounding);
    SendMessageW(box, CB_SETCURSEL, index, 0);
    SendMessageW(w.Handle(), WM_COMMAND, MAKEWPARAM(kIdComboBoxRounding, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(box));
  }
  // What the answer box copies (all of it selected, as Ctrl+C after a click into it does).
  static std::wstring CopiedAnswer(const MainWindow& w) {
    HWND answer = w.Control(kIdEditAns);
    SendMessageW(answer, EM_SETSEL, 0, -1);
    SendMessageW(answer, WM_COPY, 0, 0);
    std::wstring text;
    if (!OpenClipboard(nullptr)) return L"<no clipboard>";
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
      if (auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
        text = chars;
        GlobalUnlock(data);
      }
    }
    CloseClipboard();
    return text;
  }
  // Opens the history box's menu with a right click on its drop-down button.
  static HWND OpenHistoryMenu(NomikuProcess& process, const MainWindow& w) {
    HWND combo = w.Control(kIdComboBoxEqu);
    RECT box{};
    GetClientRect(combo, &box);
    const LPARAM point = MAKELPARAM(box.right - 4, box.bottom / 2);
    PostMessageW(combo, WM_RBUTTONDOWN, MK_RBUTTON, point);
    PostMessageW(combo, WM_RBUTTONUP, 0, point);
    return process.WaitForMenu();
  }
  // Answers the question of the process with the button whose caption holds `answer`.
  static std::wstring Answer(NomikuProcess& process, const std::wstring& answer) {
    HWND dialog = process.WaitForWindowOfClass(kMessageDialogClassName);
    EXPECT_NE(dialog, nullptr) << "no question";
    if (!dialog) return {};
    std::wstring message;
    HWND pressed = nullptr;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      const std::wstring text = WindowText(child);
      if (_wcsicmp(ClassName(child).c_str(), L"Static") == 0 && text.size() > message.size())
        message = text;
      if (_wcsicmp(ClassName(child).c_str(), L"Button") == 0 &&
          text.find(answer) != std::wstring::npos)
        pressed = child;
    }
    EXPECT_NE(pressed, nullptr) << "no button " << Narrow(answer);
    if (pressed) PostMessageW(pressed, BM_CLICK, 0, 0);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }));
    return message;
  }

  TempFolder program_folder_;
  TempFolder appdata_;
  std::wstring exe_;
};

TEST_F(NomikuOptionsE2eTest, WhatTheDigitBoxShowsIsCopiedInsertedAndContinuedFrom) {
  auto [process, w] = Start();
  ASSERT_NE(w.Handle(), nullptr);
  EXPECT_EQ(w.Text(kIdNumberBox1), L"15");
  EXPECT_EQ(SendMessageW(w.Control(kIdComboBoxRounding), CB_GETCURSEL, 0, 0), 0);

  struct Case {
    const wchar_t* digits;
    int rule;  // 0 四捨五入, 1 切り捨て, 2 切り上げ
    const wchar_t* expression;
    const wchar_t* shown;
    const wchar_t* inserted;
    const wchar_t* continued;  // the inserted answer times 100
  };
  const Case cases[] = {
      {L"2", 0, L"2.675", L"2.68", L"2.68", L"268.00"},
      {L"2", 1, L"2.675", L"2.67", L"2.67", L"267.00"},
      {L"2", 2, L"1.234", L"1.24", L"1.24", L"124.00"},
      {L"2", 0, L"1234.5", L"1,234.50", L"1234.5", L"123,450.00"},
      {L"0", 0, L"2.5", L"3", L"3", L"300"},
      {L"0", 1, L"1980*1.1", L"2,178", L"2178", L"217,800"},
      // 1980 * 1.1 lies a little above 2178 as a double: still 2,178, never 2,179.
      {L"0", 2, L"1980*1.1", L"2,178", L"2178", L"217,800"},
      {L"0", 2, L"-0.2", L"-1", L"-1", L"-100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.expression) + " at " + Narrow(c.digits) + ", rule " +
                 std::to_string(c.rule));
    w.SetText(kIdNumberBox1, c.digits);
    ChooseRounding(w, c.rule);
    Calculate(w, c.expression, c.shown);
    EXPECT_EQ(CopiedAnswer(w), c.shown);
    w.Click(kIdButtonClear);
    w.DoubleClick(kIdEditAns, 5, 5);
    EXPECT_TRUE(WaitUntil([&] { return w.Text(kIdEditEqu) == c.inserted; }))
        << Narrow(w.Text(kIdEditEqu));
    w.Type(L"*100");
    w.PressEnter();
    EXPECT_TRUE(WaitUntil([&] { return w.Text(kIdEditAns) == c.continued; }))
        << Narrow(w.Text(kIdEditAns));
  }

  // Back to the full form: the same result shows whole again; 16 is the same as 15.
  Calculate(w, L"2/3", L"1");
  w.SetText(kIdNumberBox1, L"15");
  EXPECT_EQ(w.Text(kIdEditAns), L"0.666666666666667");
  w.SetText(kIdNumberBox1, L"16");
  EXPECT_EQ(w.Text(kIdEditAns), L"0.666666666666667");
  w.SetText(kIdNumberBox1, L"4");
  EXPECT_EQ(w.Text(kIdEditAns), L"0.6667");
  // A user value keeps its exact value, whatever the display rounds.
  Calculate(w, L"k = 2/3", L"0.6667");
  EXPECT_EQ(w.ListItems(), Texts{L"k=0.666666666666667"});

  // The box takes only 0 to 16: a second 9 is refused.
  HWND digits = w.Control(kIdNumberBox1);
  w.SetText(kIdNumberBox1, L"");
  SendMessageW(digits, WM_CHAR, L'9', 1);
  SendMessageW(digits, WM_CHAR, L'9', 1);
  EXPECT_EQ(w.Text(kIdNumberBox1), L"9");
  EXPECT_EQ(w.Text(kIdEditAns), L"0.666666667");

  // The rule by keyboard: Tab reaches the box, Down picks the next rule, the focus stays.
  w.SetText(kIdNumberBox1, L"0");
  ChooseRounding(w, 0);
  HWND rounding = w.Control(kIdComboBoxRounding);
  w.ClickAt(digits, 5, 5);
  ASSERT_TRUE(WaitUntil([&] { return w.FocusedWindow() == digits; }));
  w.PressKey(digits, VK_TAB);
  ASSERT_TRUE(WaitUntil([&] { return w.FocusedWindow() == rounding; }));
  w.PressKey(rounding, VK_DOWN);
  ASSERT_TRUE(WaitUntil([&] { return SendMessageW(rounding, CB_GETCURSEL, 0, 0) == 1; }));
  EXPECT_EQ(w.FocusedWindow(), rounding);
  EXPECT_EQ(CloseAndWaitForExit(*process, w), 0u);
  EXPECT_EQ(Settings().ReadString(u"Option", u"Rounding", u""), u"1");

  // The rule comes back at the next start.
  auto [second_process, second] = Start();
  ASSERT_NE(second.Handle(), nullptr);
  EXPECT_EQ(SendMessageW(second.Control(kIdComboBoxRounding), CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(CloseAndWaitForExit(*second_process, second), 0u);
}

TEST_F(NomikuOptionsE2eTest, DegreeModeIsSwitchedAndKept) {
  auto [process, w] = Start();
  ASSERT_NE(w.Handle(), nullptr);
  EXPECT_TRUE(w.Enabled(kIdCheckBoxDegrees));
  EXPECT_FALSE(w.Checked(kIdCheckBoxDegrees));
  Calculate(w, L"asin(1)*2", L"3.14159265358979");
  w.Click(kIdCheckBoxDegrees);
  ASSERT_TRUE(w.Checked(kIdCheckBoxDegrees));
  Calculate(w, L"sin(30)", L"0.5");
  Calculate(w, L"asin(0.5)", L"30");
  Calculate(w, L"cos(90)", L"0");
  // The constant keeps its value: 30deg is 30 degrees in radians.
  Calculate(w, L"30deg", L"0.523598775598299");
  EXPECT_EQ(CloseAndWaitForExit(*process, w), 0u);
  EXPECT_EQ(Settings().ReadString(u"Option", u"Degrees", u""), u"1");

  auto [second_process, second] = Start();
  ASSERT_NE(second.Handle(), nullptr);
  EXPECT_TRUE(second.Checked(kIdCheckBoxDegrees));
  Calculate(second, L"tan(45)", L"1");
  second.Click(kIdCheckBoxDegrees);
  Calculate(second, L"sin(30)", L"-0.988031624092862");
  EXPECT_EQ(CloseAndWaitForExit(*second_process, second), 0u);
  EXPECT_EQ(Settings().ReadString(u"Option", u"Degrees", u""), u"0");
}

TEST_F(NomikuOptionsE2eTest, HistoryIsKeptWhenAskedMovesToTheTopAndIsCleared) {
  auto [process, w] = Start();
  ASSERT_NE(w.Handle(), nullptr);
  Calculate(w, L"1+1", L"2");
  Calculate(w, L"2+2", L"4");
  Calculate(w, L"1+1", L"2");
  // Entered again, it moves to the top and stands once.
  EXPECT_EQ(w.HistoryItems(), (Texts{L"1+1", L"2+2"}));
  Calculate(w, L"1/0", L"error!!");
  EXPECT_EQ(w.HistoryItems(), (Texts{L"1+1", L"2+2"}));

  // Off by default: nothing is kept.
  HWND menu = OpenHistoryMenu(*process, w);
  ASSERT_NE(menu, nullptr);
  ChooseMenuItem(menu, 1);  // 履歴を保存
  ASSERT_TRUE(WaitUntil([&] { return FileExists(HistoryPath()); }));
  Calculate(w, L"3+3", L"6");
  EXPECT_EQ(CloseAndWaitForExit(*process, w), 0u);
  EXPECT_EQ(Settings().ReadString(u"Option", u"KeepHistory", u""), u"1");

  // Kept: it comes back, and two windows add to one file.
  auto [first_process, first] = Start();
  ASSERT_NE(first.Handle(), nullptr);
  EXPECT_EQ(first.HistoryItems(), (Texts{L"3+3", L"1+1", L"2+2"}));
  auto [second_process, second] = Start();
  ASSERT_NE(second.Handle(), nullptr);
  Calculate(second, L"5*5", L"25");
  Calculate(first, L"2+2", L"4");
  EXPECT_EQ(first.HistoryItems(), (Texts{L"2+2", L"3+3", L"1+1"}));
  EXPECT_EQ(CloseAndWaitForExit(*second_process, second), 0u);
  EXPECT_EQ(CloseAndWaitForExit(*first_process, first), 0u);

  auto [third_process, third] = Start();
  ASSERT_NE(third.Handle(), nullptr);
  EXPECT_EQ(third.HistoryItems(), (Texts{L"2+2", L"5*5", L"3+3", L"1+1"}));
  // 履歴を消去 asks first: No keeps everything, Yes clears the list and the file. The menu
  // opens from the keyboard too, with the history open.
  third.PressKey(third.Control(kIdEditEqu), VK_F4);
  ASSERT_TRUE(WaitUntil([&] { return third.HistoryDroppedDown(); }));
  third.PressKey(third.FocusedWindow(), VK_APPS);
  menu = third_process->WaitForMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_FALSE(third.HistoryDroppedDown());
  ChooseMenuItem(menu, 2);
  EXPECT_EQ(Answer(*third_process, L"No"), L"履歴をすべて消去しますか？");
  EXPECT_EQ(third.HistoryItems().size(), 4u);
  menu = OpenHistoryMenu(*third_process, third);
  ASSERT_NE(menu, nullptr);
  ChooseMenuItem(menu, 2);
  Answer(*third_process, L"Yes");
  ASSERT_TRUE(WaitUntil([&] { return third.HistoryItems().empty(); }));
  EXPECT_EQ(MemIniFile(U16(HistoryPath())).ReadInteger(u"History", u"Count", -1), 0);
  Calculate(third, L"7-1", L"6");

  // Turned off: the file goes, and the next start has no history.
  menu = OpenHistoryMenu(*third_process, third);
  ASSERT_NE(menu, nullptr);
  ChooseMenuItem(menu, 1);
  ASSERT_TRUE(WaitUntil([&] { return !FileExists(HistoryPath()); }));
  EXPECT_FALSE(FileExists(HistoryPath() + L".bak"));
  EXPECT_EQ(CloseAndWaitForExit(*third_process, third), 0u);
  EXPECT_FALSE(FileExists(HistoryPath()));
  EXPECT_EQ(Settings().ReadString(u"Option", u"KeepHistory", u""), u"0");
  auto [last_process, last] = Start();
  ASSERT_NE(last.Handle(), nullptr);
  EXPECT_TRUE(last.HistoryItems().empty());
  EXPECT_EQ(CloseAndWaitForExit(*last_process, last), 0u);
}

}  // namespace
}  // namespace nomiku::e2e

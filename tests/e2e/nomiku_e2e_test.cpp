// End-to-end tests: the real Nomiku.exe, started in a folder of its own with its own APPDATA,
// operated from outside through its window's controls.
#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/window/control_ids.h"
#include "common/settings/mem_ini_file.h"
#include "product_names.h"
#include "tests/e2e/nomiku_driver.h"

namespace nomiku::e2e {
namespace {

// Copies unit by unit, which is exact because wchar_t has 16 bits on Windows, the same as
// char16_t.
std::u16string U16(const std::wstring& text) { return std::u16string(text.begin(), text.end()); }

// Gives each test an empty program folder and an empty APPDATA folder, with just the program file
// copied in. A process held in a test body is destroyed before these members are, so the program
// has ended by the time its folders are removed.
class NomikuE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The empty wide literal in front turns the narrow macro text into a wide string; the same
    // macros also serve in narrow settings text.
    exe_ = program_folder_.File(L"" NOMIKU_PROGRAM_FILE);
    ASSERT_TRUE(
        CopyFileW((ProgramFolder() + L"\\" NOMIKU_PROGRAM_FILE).c_str(), exe_.c_str(), FALSE));
  }
  // Whatever the source file is, it is installed under the library's own name, which lets a test
  // put a different DLL in its place. Tests about a missing library do not call this.
  void InstallLibrary(const wchar_t* source = L"" NOMIKU_LIBRARY_FILE) {
    ASSERT_TRUE(CopyFileW((ProgramFolder() + L"\\" + source).c_str(),
                          program_folder_.File(L"" NOMIKU_LIBRARY_FILE).c_str(), FALSE));
  }
  std::wstring SettingsPath() const {
    return appdata_.File(L"" NOMIKU_MAKER_FOLDER "\\" NOMIKU_PROGRAM_BASE_NAME ".ini");
  }
  // Makes a new object per call, so that a test which asks again after a save is not looking at an
  // earlier reading.
  MemIniFile Settings() const { return MemIniFile(U16(SettingsPath())); }

  // Starts the program and waits for its main window.
  RunningNomiku Start() {
    // The checks below record a failure but do not stop the test, so the tests assert the window
    // handle themselves before they use it.
    RunningNomiku running = StartNomiku(exe_, appdata_.Path());
    EXPECT_TRUE(running.process->Started());
    EXPECT_NE(running.window.Handle(), nullptr);
    return running;
  }
  // The message box's text, then closes it with its OK button.
  std::wstring ReadAndConfirmDialog(HWND dialog) {
    // Works like AnswerMessage, but for a system message box with a single OK button, which it
    // checks on the way. The text is collected before the click, as the controls vanish with the
    // box. It does not wait for the box to close; callers wait for the process to exit.
    std::wstring message;
    HWND ok = nullptr;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      std::wstring text = WindowText(child);
      if (ClassName(child) == L"Static" && text.size() > message.size()) message = text;
      if (ClassName(child) == L"Button") {
        EXPECT_EQ(ok, nullptr) << "one button only";
        ok = child;
        EXPECT_EQ(text, L"OK");
      }
    }
    if (ok) PostMessageW(ok, BM_CLICK, 0, 0);
    return message;
  }

  // Writes the settings file the next start reads.
  void WriteSettings(const std::string& text) {
    // WriteTextFile does not create folders, so the program's folder under APPDATA is made first.
    // Failure because it already exists does no harm.
    CreateDirectoryW(appdata_.File(L"" NOMIKU_MAKER_FOLDER).c_str(), nullptr);
    WriteTextFile(SettingsPath(), text);
  }

  // Two separate folders, so a test can tell settings kept beside the program from settings kept
  // under APPDATA.
  TempFolder program_folder_;
  TempFolder appdata_;
  std::wstring exe_;
};

// A short drive: start, one calculation, close.
TEST_F(NomikuE2eTest, SmokeCalculatesAndCloses) {
  InstallLibrary();
  // `process` owns the running program: if an assertion leaves the test early, its destructor ends
  // the program.
  auto [process, w] = Start();
  ASSERT_NE(w.Handle(), nullptr);
  w.Type(L"x = 1+2");
  w.PressEnter();
  // Enter is merely posted, so the answer has to be waited for before anything that depends on it
  // is read.
  ASSERT_TRUE(WaitUntil([&] { return w.Text(kIdEditAns) == L"3"; }));
  EXPECT_EQ(w.ListItems(), std::vector<std::wstring>{L"x=3"});
  EXPECT_EQ(CloseAndWaitForExit(*process, w), 0u);
  // The list shows name=value, while the settings file stores name,value under the entry's index.
  // The file is read after the process has ended, when the save on closing is complete.
  EXPECT_EQ(Settings().ReadString(u"userValList", u"0", u""), u"x,3");
}

// Walks one session through calculation, display switches, an error, the keypad, the list and its
// menu, then closes and starts again with the same APPDATA. The steps build on each other: r from
// the first calculation is used by later ones, and the final list is what the second start must
// show.
TEST_F(NomikuE2eTest, MainRoadIsSavedAndComesBack) {
  InstallLibrary();
  auto [process, w] = Start();
  ASSERT_NE(w.Handle(), nullptr);
  EXPECT_EQ(WindowText(w.Handle()), L"Nomiku");
  EXPECT_FALSE(w.TopMost());

  // An assignment: answer, list entry, history entry; the whole expression ends selected.
  w.Type(L"r = 2pi");
  w.PressEnter();
  ASSERT_TRUE(WaitUntil([&] { return w.Text(kIdEditAns) == L"6.28318530717959"; }))
      << "answer: " << std::string(w.Text(kIdEditAns).begin(), w.Text(kIdEditAns).end());
  EXPECT_EQ(w.ListItems(), std::vector<std::wstring>{L"r=6.28318530717959"});
  EXPECT_EQ(w.HistoryItems(), std::vector<std::wstring>{L"r = 2pi"});
  EXPECT_EQ(w.Text(kIdEditEqu), L"r = 2pi");
  // The seven characters of "r = 2pi", from 0 to 7.
  EXPECT_EQ(w.Selection(kIdEditEqu), std::make_pair(0, 7));

  // The hexadecimal switch and the digit box re-show the same answer.
  w.Click(kIdCheckBoxHex);
  // Hexadecimal shows the whole part, 6, padded to four digits. The digit box has no meaning in
  // this mode and is disabled until the switch is turned back.
  EXPECT_EQ(w.Text(kIdEditAns), L"0x0006");
  EXPECT_FALSE(w.Enabled(kIdNumberBox1));
  w.Click(kIdCheckBoxHex);
  EXPECT_TRUE(w.Enabled(kIdNumberBox1));
  EXPECT_EQ(w.Text(kIdEditAns), L"6.28318530717959");
  // The box sets how many decimals are shown: 0 gives 6 and 3 gives 6.283. Going back to 15
  // restores the first text, so the value itself was not rounded. WM_SETTEXT is sent, so the
  // answer can be compared at once.
  w.SetText(kIdNumberBox1, L"0");
  EXPECT_EQ(w.Text(kIdEditAns), L"6");
  w.SetText(kIdNumberBox1, L"3");
  EXPECT_EQ(w.Text(kIdEditAns), L"6.283");
  w.SetText(kIdNumberBox1, L"15");
  EXPECT_EQ(w.Text(kIdEditAns), L"6.28318530717959");

  // An error leaves everything else as it was; the status line says where, and the fault is
  // selected.
  w.Click(kIdButtonClear);
  // The expression is still selected as a whole after a calculation. The Clear click before this
  // empties the box, which Type needs to see the text grow.
  w.Type(L"1/0");
  w.PressEnter();
  ASSERT_TRUE(WaitUntil([&] { return w.Text(kIdEditAns) == L"error!!"; }));
  // Still the one entry for r in the list and the one in the history: a failed expression adds to
  // neither.
  EXPECT_EQ(w.ListItems().size(), 1u);
  EXPECT_EQ(w.HistoryItems().size(), 1u);
  // A search from the back limited to position 0 tests whether the text starts with this. The
  // status line counts characters from 1 while the selection counts from 0, so the divisor of
  // "1/0" is character 3 and selection 2 to 3.
  EXPECT_EQ(w.Text(kIdStatusLine).rfind(L"3\u6587\u5b57\u76ee", 0), 0u);  // 3文字目
  EXPECT_EQ(w.Selection(kIdEditEqu), std::make_pair(2, 3));
  // Switching the display mode must not turn the error text into a number. The second click
  // returns to decimal, which the later answers expect.
  w.Click(kIdCheckBoxHex);
  EXPECT_EQ(w.Text(kIdEditAns), L"error!!");
  w.Click(kIdCheckBoxHex);

  // Keypad buttons and their caret rules.
  w.Click(kIdButtonClear);
  EXPECT_EQ(w.Text(kIdEditEqu), L"");
  // Keypad buttons have consecutive ids from kIdKeypadBase, so the offset picks the button.
  w.Click(kIdKeypadBase + 6);   // "2"
  w.Click(kIdKeypadBase + 3);   // "+"
  w.Click(kIdKeypadBase + 17);  // "sin()"
  EXPECT_EQ(w.Text(kIdEditEqu), L"2+sin()");
  // "2+sin()" has seven characters; caret 6 lies between the parentheses, ready for the argument.
  EXPECT_EQ(w.Selection(kIdEditEqu), std::make_pair(6, 6));
  w.Click(kIdKeypadBase + 23);  // "pi"
  EXPECT_EQ(w.Text(kIdEditEqu), L"2+sin(pi)");
  // "pi" goes in at 6 and moves the caret by its two characters to 8, still before the closing
  // parenthesis.
  EXPECT_EQ(w.Selection(kIdEditEqu), std::make_pair(8, 8));
  w.Click(kIdButtonRight);
  EXPECT_EQ(w.Selection(kIdEditEqu), std::make_pair(9, 9));
  // The text has nine characters, so the caret is already at the end and a further step right
  // leaves it there.
  w.Click(kIdButtonRight);
  EXPECT_EQ(w.Selection(kIdEditEqu), std::make_pair(9, 9));
  // Two steps left take the caret from 9 to 7, between "p" and "i". Del removes the character
  // after the caret, so the caret stays at 7.
  w.Click(kIdButtonLeft);
  w.Click(kIdButtonLeft);
  w.Click(kIdButtonDel);  // deletes "i"
  EXPECT_EQ(w.Text(kIdEditEqu), L"2+sin(p)");
  EXPECT_EQ(w.Selection(kIdEditEqu), std::make_pair(7, 7));

  // A double-click on the list entry inserts its name; on the answer, the last answer.
  w.Click(kIdButtonClear);
  w.Click(kIdKeypadBase + 6);  // "2"
  w.Click(kIdKeypadBase + 8);  // "*"
  // Selects the single entry, r. The double-click at (5, 5) also falls on the first row.
  SendMessageW(w.Control(kIdListBox1), LB_SETCURSEL, 0, 0);
  w.DoubleClick(kIdListBox1, 5, 5);
  ASSERT_TRUE(WaitUntil([&] { return w.Text(kIdEditEqu) == L"2*r"; }));
  EXPECT_EQ(w.Selection(kIdEditEqu), std::make_pair(3, 3));
  w.PressEnter();
  // Twice the value of r. This expression has no assignment, so the list does not grow, as the
  // counts further down rely on.
  ASSERT_TRUE(WaitUntil([&] { return w.Text(kIdEditAns) == L"12.5663706143592"; }));
  w.Click(kIdButtonClear);
  w.DoubleClick(kIdEditAns, 5, 5);
  ASSERT_TRUE(WaitUntil([&] { return w.Text(kIdEditEqu) == L"12.5663706143592"; }));

  // Two more entries, then "削除" on the selected one through the popup menu.
  for (const wchar_t* text : {L"a=1", L"b=2"}) {
    w.Click(kIdButtonClear);
    w.Type(text);
    w.PressEnter();
    // The list already holds r, so "a=1" makes it two entries and "b=2" three.
    ASSERT_TRUE(WaitUntil([&] { return w.ListItems().size() == (text[0] == L'a' ? 2u : 3u); }));
  }
  // New entries go to the top, so index 1, selected next, is "a=1".
  EXPECT_EQ(w.ListItems(), (std::vector<std::wstring>{L"b=2", L"a=1", L"r=6.28318530717959"}));
  SendMessageW(w.Control(kIdListBox1), LB_SETCURSEL, 1, 0);
  HWND menu = OpenListMenu(*process, w);
  ASSERT_NE(menu, nullptr);
  // Item 1 deletes the selected entry; item 2, used after the second start, deletes them all.
  ChooseMenuItem(menu, 1);
  ASSERT_TRUE(WaitUntil([&] { return w.ListItems().size() == 2u; }));
  EXPECT_EQ(w.ListItems(), (std::vector<std::wstring>{L"b=2", L"r=6.28318530717959"}));

  // Stay on top twice.
  w.SystemCommand(10);
  ASSERT_TRUE(WaitUntil([&] { return w.TopMost(); }));
  w.SystemCommand(10);
  ASSERT_TRUE(WaitUntil([&] { return !w.TopMost(); }));
  w.SystemCommand(10);
  ASSERT_TRUE(WaitUntil([&] { return w.TopMost(); }));

  // Taken just before closing, to compare with the saved position and with the second window's.
  RECT bounds = w.Bounds();
  EXPECT_EQ(CloseAndWaitForExit(*process, w), 0u);

  MemIniFile ini = Settings();
  EXPECT_EQ(ini.ReadInteger(u"userValList", u"Count", -1), 2);
  EXPECT_EQ(ini.ReadString(u"userValList", u"0", u""), u"b,2");
  // The exact value: the shortest text that reads back as it.
  EXPECT_EQ(ini.ReadString(u"userValList", u"1", u""), u"r,6.283185307179586");
  EXPECT_EQ(ini.ReadString(u"Option", u"StayOnTop", u""), u"1");
  EXPECT_EQ(ini.ReadInteger(u"FormMain", u"Left", -1), bounds.left);
  EXPECT_EQ(ini.ReadInteger(u"FormMain", u"Top", -1), bounds.top);
  // The position is saved but the size is not.
  EXPECT_FALSE(ini.ValueExists(u"FormMain", u"Width"));

  // A second start shows the same list, placement and stay-on-top state; "すべて削除" empties
  // the list, and the next save says so.
  auto [second_process, second] = Start();
  // The second program reads the same APPDATA folder. The first has exited by then, so its
  // settings are completely written.
  ASSERT_NE(second.Handle(), nullptr);
  EXPECT_EQ(second.ListItems(), (std::vector<std::wstring>{L"b=2", L"r=6.28318530717959"}));
  EXPECT_EQ(second.Bounds().left, bounds.left);
  EXPECT_EQ(second.Bounds().top, bounds.top);
  EXPECT_TRUE(second.TopMost());
  // The history belongs to one run; the settings carry the values but not the expressions.
  EXPECT_TRUE(second.HistoryItems().empty());
  menu = OpenListMenu(*second_process, second);
  ASSERT_NE(menu, nullptr);
  ChooseMenuItem(menu, 2);
  // Deleting everything asks first. The caption must be given in full, with its access key, or no
  // button is pressed.
  EXPECT_TRUE(AnswerMessage(*second_process, L"はい(&Y)").shown);
  ASSERT_TRUE(WaitUntil([&] { return second.ListItems().empty(); }));
  EXPECT_EQ(CloseAndWaitForExit(*second_process, second), 0u);
  // The default of -1 tells a count of 0 that was written from a key that is absent.
  EXPECT_EQ(Settings().ReadInteger(u"userValList", u"Count", -1), 0);
}

// While minimised, a window's rectangle is not where it will be restored to. The test checks both
// ways of saving in that state, the shutdown query and closing, against the position it set
// itself.
TEST_F(NomikuE2eTest, MinimisedWindowSavesWhereItIsRestoredTo) {
  InstallLibrary();
  // A fixed position, known in advance, that the saved values can be compared with.
  WriteSettings("[FormMain]\r\nLeft=140\r\nTop=100\r\n");
  auto [process, w] = Start();
  ASSERT_NE(w.Handle(), nullptr);
  ASSERT_EQ(w.Bounds().left, 140);
  ASSERT_EQ(w.Bounds().top, 100);
  w.SystemCommand(SC_MINIMIZE);
  // Minimised, the window is parked elsewhere (its rectangle moves a little after the state).
  ASSERT_TRUE(WaitUntil([&] { return w.Minimized() && w.Bounds().left != 140; }));

  // The shutdown query saves, and the program goes on when the shutdown does not happen.
  DWORD_PTR agreed = 0;
  // Sent with a limit of ten seconds, so a program that does not respond fails the test instead of
  // holding it up. `agreed` receives the program's answer, where non-zero allows the shutdown. No
  // WM_ENDSESSION follows, so the program has to keep running.
  ASSERT_TRUE(SendMessageTimeoutW(w.Handle(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_BLOCK,
                                  10000, &agreed));
  EXPECT_TRUE(agreed);
  EXPECT_EQ(Settings().ReadInteger(u"FormMain", u"Left", -1), 140);
  EXPECT_EQ(Settings().ReadInteger(u"FormMain", u"Top", -1), 100);

  // Closing from the task bar while minimised.
  ASSERT_TRUE(DeleteFileW(SettingsPath().c_str()));
  EXPECT_EQ(CloseAndWaitForExit(*process, w), 0u);
  EXPECT_EQ(Settings().ReadInteger(u"FormMain", u"Left", -1), 140);
  EXPECT_EQ(Settings().ReadInteger(u"FormMain", u"Top", -1), 100);
}

TEST_F(NomikuE2eTest, TabAndTheHistoryKeysNeverLeaveTheFocusOnAHiddenControl) {
  InstallLibrary();
  auto [process, w] = Start();
  ASSERT_NE(w.Handle(), nullptr);
  HWND expression = w.Control(kIdEditEqu);
  HWND history_edit = w.HistoryEdit();
  ASSERT_NE(history_edit, nullptr);
  // Two entries, the newest first: "3*4" above "1+2". The keyboard and mouse steps below rely on
  // this order.
  for (const wchar_t* text : {L"1+2", L"3*4"}) {
    w.Click(kIdButtonClear);
    w.Type(text);
    w.PressEnter();
    ASSERT_TRUE(WaitUntil([&] { return w.HistoryItems().front() == text; }));
  }
  ASSERT_EQ(w.HistoryItems(), (std::vector<std::wstring>{L"3*4", L"1+2"}));
  ASSERT_TRUE(WaitUntil([&] { return w.FocusedWindow() == expression; }));

  // Tab goes round the visible tab stops only and comes back to the expression box.
  std::set<HWND> reached;
  // Seven presses for seven tab stops. The key goes to the window that has the focus at that
  // moment, so the focus must have moved before the next press.
  for (int i = 0; i < 7; ++i) {
    HWND from = w.FocusedWindow();
    w.PressKey(from, VK_TAB);
    ASSERT_TRUE(WaitUntil([&] { return w.FocusedWindow() != from; }));
    reached.insert(w.FocusedWindow());
  }
  // Comparing sets shows that the seven stops were all reached and that nothing else was, whatever
  // the order.
  EXPECT_EQ(reached, (std::set<HWND>{expression, w.Control(kIdEditAns), w.Control(kIdCheckBoxHex),
                                     w.Control(kIdCheckBoxDegrees), w.Control(kIdNumberBox1),
                                     w.Control(kIdComboBoxRounding), w.Control(kIdListBox1)}));
  // The seventh press closes the circle. The expression must have come through unchanged.
  EXPECT_EQ(w.FocusedWindow(), expression);
  EXPECT_EQ(w.Text(kIdEditEqu), L"3*4");

  // F4 opens the history; Down and Enter choose the older entry, which replaces the expression.
  w.Click(kIdButtonClear);
  w.PressKey(expression, VK_F4);
  ASSERT_TRUE(WaitUntil([&] { return w.HistoryDroppedDown(); }));
  // Typing while the list is open reaches no hidden text.
  PostMessageW(w.FocusedWindow(), WM_CHAR, L'x', 1);
  // Posted messages keep their order, so the letter has been dealt with before Down and Enter. If
  // it had reached a text, the expression compared below would differ.
  w.PressKey(w.FocusedWindow(), VK_DOWN);
  w.PressKey(w.FocusedWindow(), VK_RETURN);
  ASSERT_TRUE(WaitUntil([&] { return !w.HistoryDroppedDown(); }));
  ASSERT_TRUE(WaitUntil([&] { return w.FocusedWindow() == expression; }));
  EXPECT_EQ(w.Text(kIdEditEqu), L"1+2");
  // A chosen entry replaces the text and leaves the caret at its start.
  EXPECT_EQ(w.Selection(kIdEditEqu), std::make_pair(0, 0));

  // Alt+Down opens it too; Escape closes it and leaves the expression and the caret alone.
  w.SetCaret(kIdEditEqu, 2);
  w.PressKey(expression, VK_DOWN, true);
  ASSERT_TRUE(WaitUntil([&] { return w.HistoryDroppedDown(); }));
  w.PressKey(w.FocusedWindow(), VK_ESCAPE);
  ASSERT_TRUE(WaitUntil([&] { return !w.HistoryDroppedDown(); }));
  ASSERT_TRUE(WaitUntil([&] { return w.FocusedWindow() == expression; }));
  EXPECT_EQ(w.Text(kIdEditEqu), L"1+2");
  EXPECT_EQ(w.Selection(kIdEditEqu), std::make_pair(2, 2));

  // With the mouse: the drop-down button, then the newer entry.
  HWND combo = w.Control(kIdComboBoxEqu);
  RECT box{};
  GetClientRect(combo, &box);
  // Four pixels from the right edge and half way down is on the drop-down button.
  w.ClickAt(combo, box.right - 4, box.bottom / 2);
  ASSERT_TRUE(WaitUntil([&] { return w.HistoryDroppedDown(); }));
  HWND list = w.HistoryList();
  ASSERT_NE(list, nullptr);
  int item_height = static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
  // Half an item's height below the top is the middle of the first row, which holds the newer
  // entry "3*4".
  w.ClickAt(list, 10, item_height / 2);
  ASSERT_TRUE(WaitUntil([&] { return !w.HistoryDroppedDown(); }));
  ASSERT_TRUE(WaitUntil([&] { return w.FocusedWindow() == expression; }));
  EXPECT_EQ(w.Text(kIdEditEqu), L"3*4");
  EXPECT_EQ(w.Selection(kIdEditEqu), std::make_pair(0, 0));
  EXPECT_EQ(CloseAndWaitForExit(*process, w), 0u);
}

TEST_F(NomikuE2eTest, FocusComesBackAfterMinimiseAndAfterAnotherWindow) {
  InstallLibrary();
  auto [process, w] = Start();
  ASSERT_NE(w.Handle(), nullptr);
  HWND expression = w.Control(kIdEditEqu);
  // Leaves a 7 in the box with the caret behind it, which the last check of this test builds on.
  w.Click(kIdKeypadBase + 13);  // "7"
  ASSERT_TRUE(WaitUntil([&] { return w.FocusedWindow() == expression; }));

  // The same round twice: the second one starts from the state that the first restore left behind.
  for (WPARAM minimise : {SC_MINIMIZE, SC_MINIMIZE}) {
    w.SystemCommand(minimise);
    ASSERT_TRUE(WaitUntil([&] { return w.Minimized(); }));
    w.SystemCommand(SC_RESTORE);
    ASSERT_TRUE(WaitUntil([&] { return !w.Minimized(); }));
    EXPECT_TRUE(WaitUntil([&] { return w.FocusedWindow() == expression; }, std::chrono::seconds(5)))
        << "focus on " << static_cast<void*>(w.FocusedWindow());
  }

  // Another program's window comes to the front, then Nomiku again.
  HWND other = CreateWindowExW(0, L"Static", L"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 600, 400,
                               200, 100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  // This window belongs to the test's own thread, so the test has to handle its messages itself.
  ASSERT_NE(other, nullptr);
  SetForegroundWindow(other);
  SetActiveWindow(other);
  // WaitUntil only polls and sleeps. Without this the other window would not process the messages
  // that come with gaining and losing activation, so the conditions below call it each time.
  auto pump = [] {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  };
  EXPECT_TRUE(WaitUntil(
      [&] {
        pump();
        // First the focus must have left the expression box; otherwise its return below would
        // prove nothing.
        return w.FocusedWindow() != expression;
      },
      std::chrono::seconds(5)));
  SetForegroundWindow(w.Handle());
  EXPECT_TRUE(WaitUntil(
      [&] {
        pump();
        return w.FocusedWindow() == expression;
      },
      std::chrono::seconds(5)));
  DestroyWindow(other);
  w.Type(L"8");
  // "78" and not "8" or "87": the return of the focus neither selected the text nor moved the
  // caret.
  EXPECT_EQ(w.Text(kIdEditEqu), L"78");
  EXPECT_EQ(CloseAndWaitForExit(*process, w), 0u);
}

TEST_F(NomikuE2eTest, SpinButtonsGiveTheFocusBackAlsoAtTheirLimits) {
  InstallLibrary();
  auto [process, w] = Start();
  ASSERT_NE(w.Handle(), nullptr);
  HWND expression = w.Control(kIdEditEqu);
  HWND spin = w.Spin();
  ASSERT_NE(spin, nullptr);
  RECT r{};
  GetClientRect(spin, &r);
  // The up button fills the upper half of the control and the down button the lower half, so a
  // quarter and three quarters of the height hit their middles.
  const int up_y = r.bottom / 4;
  const int down_y = r.bottom * 3 / 4;
  struct Case {
    const wchar_t* before;
    int y;
    const wchar_t* after;
  };
  // A step to each limit and a press at each limit: 15 to 16 and 16 stays, 1 to 0 and 0 stays. The
  // focus has to return even when the number does not change.
  for (const Case& c : {Case{L"15", up_y, L"16"}, Case{L"16", up_y, L"16"},
                        Case{L"1", down_y, L"0"}, Case{L"0", down_y, L"0"}}) {
    w.SetText(kIdNumberBox1, c.before);
    // The spin control keeps a position of its own; it is set to match the text, so that the step
    // starts from the same number.
    SendMessageW(spin, UDM_SETPOS32, 0, _wtoi(c.before));
    // The box is used first, as a user would click into it.
    w.ClickAt(w.Control(kIdNumberBox1), 5, 5);
    // The focus must really be in the digit box first, or finding it in the expression box
    // afterwards would say nothing.
    ASSERT_TRUE(WaitUntil([&] { return w.FocusedWindow() == w.Control(kIdNumberBox1); }));
    w.ClickAt(spin, r.right / 2, c.y);
    EXPECT_TRUE(WaitUntil([&] { return w.FocusedWindow() == expression; }, std::chrono::seconds(5)))
        << "from " << std::string(c.before, c.before + wcslen(c.before));
    EXPECT_EQ(w.Text(kIdNumberBox1), c.after);
  }
  EXPECT_EQ(CloseAndWaitForExit(*process, w), 0u);
}

TEST_F(NomikuE2eTest, KeypadButtonsClickWithTheMouseAndLeaveTheFocusInTheExpressionBox) {
  InstallLibrary();
  auto [process, w] = Start();
  ASSERT_NE(w.Handle(), nullptr);
  HWND expression = w.Control(kIdEditEqu);
  HWND two = w.Control(kIdKeypadBase + 6);  // "2"
  ASSERT_NE(two, nullptr);
  RECT r{};
  GetClientRect(two, &r);
  // The focus starts in the expression box, so the checks after the clicks show that the buttons
  // did not take it.
  ASSERT_TRUE(WaitUntil([&] { return w.FocusedWindow() == expression; }));

  // Two quick clicks are two clicks.
  w.ClickAt(two, r.right / 2, r.bottom / 2);
  w.ClickAt(two, r.right / 2, r.bottom / 2);
  ASSERT_TRUE(WaitUntil([&] { return w.Text(kIdEditEqu) == L"22"; }));
  EXPECT_EQ(w.FocusedWindow(), expression);

  // Pressed, then released away from the button: no click, and the button is up again.
  PostMessageW(two, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.right / 2, r.bottom / 2));
  // The move says that the button is held while the pointer is 20 pixels beyond the right and
  // bottom edges.
  PostMessageW(two, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(r.right + 20, r.bottom + 20));
  PostMessageW(two, WM_LBUTTONUP, 0, MAKELPARAM(r.right + 20, r.bottom + 20));
  w.ClickAt(w.Control(kIdKeypadBase + 3), 3, 3);  // "+", a click that follows in the queue
  // Messages are handled in the order they were posted, so once the "+" is there the abandoned
  // press has been handled too. "22+" and not "222+" means that it did not count as a click.
  ASSERT_TRUE(WaitUntil([&] { return w.Text(kIdEditEqu) == L"22+"; }));
  EXPECT_EQ(SendMessageW(two, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
  EXPECT_EQ(w.FocusedWindow(), expression);

  // Enter still clicks the default button.
  w.PressEnter();
  // "22+" lacks its second operand, so calculating it ends in the error text, which shows that
  // Enter did reach the calculation.
  ASSERT_TRUE(WaitUntil([&] { return w.Text(kIdEditAns) == L"error!!"; }));
  EXPECT_EQ(CloseAndWaitForExit(*process, w), 0u);
}

TEST_F(NomikuE2eTest, DarkStylePaintsScrollBarsAndMenuFrameDark) {
  InstallLibrary();
  std::string settings = "[Theme]\r\nThemeID=2\r\n[userValList]\r\nCount=20\r\n";
  // Twenty values, v0 to v19, are more than the list shows at once, so it needs a scroll bar.
  for (int i = 0; i < 20; ++i)
    settings += std::to_string(i) + "=v" + std::to_string(i) + "," + std::to_string(i) + "\r\n";
  WriteSettings(settings);
  auto [process, w] = Start();
  ASSERT_NE(w.Handle(), nullptr);
  ASSERT_EQ(w.ListItems().size(), 20u);

  auto expect_dark = [](HWND list, const char* what) {
    // The size is checked first, because a list without a bar has a strip of no width and there
    // would be nothing to measure. Painting may lag behind, so the brightness is polled. A failed
    // assertion in here leaves just this lambda, not the test.
    RECT strip = MainWindow::ScrollBarStrip(list);
    ASSERT_GE(strip.right - strip.left, 8) << what << ": no room for a scroll bar";
    ASSERT_GE(strip.bottom - strip.top, 40) << what;
    Brightness b;
    bool dark = WaitUntil(
        [&] {
          b = ScreenBrightness(strip);
          // The mean judges the bar as a whole; the maximum also catches a small bright part that
          // hardly moves the mean.
          return b.mean < 100 && b.max < 180;
        },
        std::chrono::seconds(5));
    EXPECT_TRUE(dark) << what << ": mean " << b.mean << ", brightest " << b.max;
  };
  // Presses on the bar scroll the list: the down arrow by one item, the track below the thumb
  // by a page. `captured`: the open drop-down list, which holds the mouse.
  auto press_on_bar = [](HWND list, int y_from_bottom, bool captured) {
    RECT strip = MainWindow::ScrollBarStrip(list);
    // The point lies in the middle of the bar's width, at a distance measured up from its lower
    // end. Three pixels up is on the down arrow.
    POINT point{(strip.left + strip.right) / 2, strip.bottom - y_from_bottom};
    if (captured) {
      ScreenToClient(list, &point);
      PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(point.x, point.y));
    } else {
      PostMessageW(list, WM_NCLBUTTONDOWN, HTVSCROLL, MAKELPARAM(point.x, point.y));
    }
    ScreenToClient(list, &point);
    PostMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(point.x, point.y));
  };
  // The index of the first visible row, which is how the test sees that a list has scrolled.
  auto top_index = [](HWND list) {
    return static_cast<int>(SendMessageW(list, LB_GETTOPINDEX, 0, 0));
  };
  HWND values = w.Control(kIdListBox1);
  expect_dark(values, "list of values");
  ASSERT_EQ(top_index(values), 0);
  press_on_bar(values, 3, false);
  EXPECT_TRUE(WaitUntil([&] { return top_index(values) == 1; }));
  // The arrow buttons are taken to be as high as the bar is wide. Two pixels more, measured from
  // the bottom, is therefore the track just above the down arrow and below the thumb.
  int arrow = MainWindow::ScrollBarStrip(values).right - MainWindow::ScrollBarStrip(values).left;
  press_on_bar(values, arrow + 2, false);
  // The list stood at 1, so more than 2 means a jump of more than one row: a page and not a single
  // step.
  EXPECT_TRUE(WaitUntil([&] { return top_index(values) > 2; }));

  // The thumb, dragged from the top to the bottom of the track, shows the last items.
  SendMessageW(values, LB_SETTOPINDEX, 0, 0);
  // With the list back at the top the thumb begins right below the up arrow, so a point two pixels
  // beyond that arrow is on the thumb.
  ASSERT_TRUE(WaitUntil([&] { return top_index(values) == 0; }));
  RECT strip = MainWindow::ScrollBarStrip(values);
  POINT grab{(strip.left + strip.right) / 2, strip.top + arrow + 2};
  PostMessageW(values, WM_NCLBUTTONDOWN, HTVSCROLL, MAKELPARAM(grab.x, grab.y));
  // The press uses the non-client message, which takes screen coordinates. The move and the
  // release are client messages, hence the conversion of this point.
  POINT drop{grab.x, strip.bottom - 1};
  ScreenToClient(values, &drop);
  PostMessageW(values, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(drop.x, drop.y));
  PostMessageW(values, WM_LBUTTONUP, 0, MAKELPARAM(drop.x, drop.y));
  RECT client{};
  GetClientRect(values, &client);
  // The number of whole rows in view. If 8 fit, the last page of 20 starts at index 12, which is
  // 20 - 8.
  int visible = client.bottom / static_cast<int>(SendMessageW(values, LB_GETITEMHEIGHT, 0, 0));
  EXPECT_TRUE(WaitUntil([&] { return top_index(values) == 20 - visible; }))
      << "top " << top_index(values) << ", visible " << visible;

  // The history's drop-down list, with more entries than it shows at once.
  for (int i = 0; i < 16; ++i) {
    // Clear is sent and would overtake keys that are still in the queue, so the loop waits for the
    // new history entry before it goes round again. The sixteen expressions differ, and the
    // history grows by one for each.
    w.Click(kIdButtonClear);
    w.Type(L"1+" + std::to_wstring(i));
    w.PressEnter();
    ASSERT_TRUE(WaitUntil([&] { return w.HistoryItems().size() == static_cast<size_t>(i + 1); }));
  }
  w.PressKey(w.Control(kIdEditEqu), VK_F4);
  ASSERT_TRUE(WaitUntil([&] { return w.HistoryDroppedDown(); }));
  HWND list = w.HistoryList();
  ASSERT_NE(list, nullptr);
  // The combo box may report the open state before the list is on the screen, and the brightness
  // is read from the screen.
  ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(list) != FALSE; }));
  expect_dark(list, "history drop-down");
  // The open list keeps its designed height (160 pixels at 96 DPI), so 16 entries need the bar.
  RECT dropped{};
  GetWindowRect(list, &dropped);
  EXPECT_LE(dropped.bottom - dropped.top, 160);
  EXPECT_GE(dropped.bottom - dropped.top, 100);
  ASSERT_EQ(top_index(list), 0);
  press_on_bar(list, 3, true);
  EXPECT_TRUE(WaitUntil([&] { return top_index(list) == 1; }));
  // A press on the list's own scroll bar must scroll and not close it, as a press on an entry
  // does.
  EXPECT_TRUE(w.HistoryDroppedDown());
  w.PressKey(w.FocusedWindow(), VK_ESCAPE);
  ASSERT_TRUE(WaitUntil([&] { return !w.HistoryDroppedDown(); }));

  // The list's popup menu: its frame is dark too, all round.
  HWND menu = OpenListMenu(*process, w);
  ASSERT_NE(menu, nullptr);
  RECT frame{};
  GetWindowRect(menu, &frame);
  // Four strips, three pixels deep, along the top, bottom, left and right edges of the menu
  // window.
  const RECT edges[] = {{frame.left, frame.top, frame.right, frame.top + 3},
                        {frame.left, frame.bottom - 3, frame.right, frame.bottom},
                        {frame.left, frame.top, frame.left + 3, frame.bottom},
                        {frame.right - 3, frame.top, frame.right, frame.bottom}};
  for (const RECT& edge : edges) {
    Brightness b;
    EXPECT_TRUE(WaitUntil(
        [&] {
          b = ScreenBrightness(edge);
          // Here the brightest pixel alone decides, so a single light line in the frame is enough
          // to fail.
          return b.max < 120;
        },
        std::chrono::seconds(5)))
        << "menu frame: brightest " << b.max;
  }
  PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
  // The menu has to be closed before WM_CLOSE is posted, since it runs its own message loop while
  // open.
  ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(menu); }));
  EXPECT_EQ(CloseAndWaitForExit(*process, w), 0u);
}

TEST_F(NomikuE2eTest, MissingLibraryIsReportedWithExitCode2) {
  // The process is started directly and not through Start(), which would wait for a main window
  // that does not appear in this case.
  NomikuProcess process(exe_, appdata_.Path());
  ASSERT_TRUE(process.Started());
  HWND dialog = process.WaitForDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(ReadAndConfirmDialog(dialog),
            L"" NOMIKU_PROGRAM_FILE " can't start process!!\nCan't find '" NOMIKU_LIBRARY_FILE
            "'.");
  // The program ends after its message is confirmed, so the dialog has to be answered before this
  // wait.
  EXPECT_EQ(process.WaitForExit(), std::optional<DWORD>(2));
  EXPECT_FALSE(FileExists(SettingsPath()));
  // Not even the folder for the settings may have been created, let alone the file.
  EXPECT_EQ(GetFileAttributesW(appdata_.File(L"" NOMIKU_MAKER_FOLDER).c_str()),
            INVALID_FILE_ATTRIBUTES);
}

TEST_F(NomikuE2eTest, LibraryWithoutTheExportIsReportedWithExitCode2) {
  // Installs another DLL under the library's name: the file is found, but it lacks what the
  // program looks for. The message must differ from the one for a missing file, while the exit
  // code is the same.
  InstallLibrary(L"e2e_not_vexal.dll");
  NomikuProcess process(exe_, appdata_.Path());
  ASSERT_TRUE(process.Started());
  HWND dialog = process.WaitForDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(ReadAndConfirmDialog(dialog),
            L"" NOMIKU_PROGRAM_FILE " can't start process!!\n'" NOMIKU_LIBRARY_FILE
            "' is not correct.\nGet new version.");
  EXPECT_EQ(process.WaitForExit(), std::optional<DWORD>(2));
  EXPECT_FALSE(FileExists(SettingsPath()));
}

TEST_F(NomikuE2eTest, FirstStartCopiesAnOlderSettingsFileFromTheProgramFolder) {
  InstallLibrary();
  // The settings lie beside the program and APPDATA is still empty, which makes this a first
  // start.
  WriteTextFile(program_folder_.File(L"" NOMIKU_PROGRAM_BASE_NAME ".ini"),
                "[userValList]\r\nCount=1\r\n0=q,7\r\n[FormMain]\r\nLeft=120\r\nTop=90\r\n");
  auto [process, w] = Start();
  ASSERT_NE(w.Handle(), nullptr);
  EXPECT_EQ(w.ListItems(), std::vector<std::wstring>{L"q=7"});
  // The position comes over as well as the list, so the file was taken in as a whole and not just
  // its values.
  EXPECT_EQ(w.Bounds().left, 120);
  EXPECT_EQ(w.Bounds().top, 90);
  EXPECT_EQ(CloseAndWaitForExit(*process, w), 0u);
  // The file is copied, not moved: the old one stays, and the save on closing goes to the one
  // under APPDATA.
  EXPECT_TRUE(FileExists(program_folder_.File(L"" NOMIKU_PROGRAM_BASE_NAME ".ini")));
  EXPECT_EQ(Settings().ReadString(u"userValList", u"0", u""), u"q,7");
}

TEST_F(NomikuE2eTest, UnreadableSettingsFileStartsWithDefaultsAndIsMergedIntoOnceFree) {
  InstallLibrary();
  CreateDirectoryW(appdata_.File(L"" NOMIKU_MAKER_FOLDER).c_str(), nullptr);
  const std::string original = "[userValList]\r\nCount=1\r\n0=keep,1\r\n";
  WriteTextFile(SettingsPath(), original);
  // Held open without sharing: the program cannot read it at start-up.
  HANDLE lock = CreateFileW(SettingsPath().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  // Without the lock the program could simply read the file, and the rest of the test would prove
  // nothing.
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  auto [process, w] = Start();
  ASSERT_NE(w.Handle(), nullptr);
  // It says so once, and starts with defaults.
  EXPECT_TRUE(AnswerMessage(*process, L"OK").shown);
  // The stored entry is not shown yet, as the file could not be read.
  EXPECT_TRUE(w.ListItems().empty());
  // Released before the calculation, because that is the moment when the program tries the file
  // again.
  CloseHandle(lock);
  w.Type(L"n=2");
  w.PressEnter();
  // The file, readable now, is taken in before the calculation.
  ASSERT_TRUE(WaitUntil([&] { return w.ListItems().size() == 2u; }));
  // The stored entry was there before the calculation's result, so the new one stands above it.
  EXPECT_EQ(w.ListItems(), (std::vector<std::wstring>{L"n=2", L"keep=1"}));
  EXPECT_EQ(CloseAndWaitForExit(*process, w), 0u);
  // Both entries reach the file in the order of the list: what was stored there has not been lost
  // to the defaults the program started with.
  EXPECT_EQ(Settings().ReadString(u"userValList", u"0", u""), u"n,2");
  EXPECT_EQ(Settings().ReadString(u"userValList", u"1", u""), u"keep,1");
}

TEST_F(NomikuE2eTest, IniSameDirKeepsTheSettingsBesideTheProgram) {
  InstallLibrary();
  // The switch lives in a separate file under APPDATA, in a section named after the program, so
  // the folder must exist before the start.
  CreateDirectoryW(appdata_.File(L"" NOMIKU_MAKER_FOLDER).c_str(), nullptr);
  WriteTextFile(appdata_.File(L"" NOMIKU_MAKER_FOLDER "\\_CommonSetting.ini"),
                "[" NOMIKU_PROGRAM_BASE_NAME "]\r\ninisamedir=1\r\n");
  auto [process, w] = Start();
  ASSERT_NE(w.Handle(), nullptr);
  w.Type(L"z=5");
  w.PressEnter();
  ASSERT_TRUE(WaitUntil([&] { return w.ListItems().size() == 1u; }));
  EXPECT_EQ(CloseAndWaitForExit(*process, w), 0u);
  // Closing has saved by now; nothing may have gone to the usual place under APPDATA.
  EXPECT_FALSE(FileExists(SettingsPath()));
  MemIniFile beside(U16(program_folder_.File(L"" NOMIKU_PROGRAM_BASE_NAME ".ini")));
  EXPECT_EQ(beside.ReadString(u"userValList", u"0", u""), u"z,5");
}

}  // namespace
}  // namespace nomiku::e2e

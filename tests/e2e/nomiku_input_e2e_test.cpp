// End-to-end tests of what the user types: the real Nomiku.exe computes what the expression box
// shows (grouping inside brackets, full-width input, long pasted texts, values at the top of
// the range), and the box edits as a user expects (typing after a result, the digit box, undo).
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/window/control_ids.h"
#include "product_names.h"
#include "tests/e2e/nomiku_driver.h"

namespace nomiku::e2e {
namespace {

// Keypad buttons by their number (ButtonN).
constexpr int kKey2 = kIdKeypadBase + 6;
constexpr int kKey3 = kIdKeypadBase + 7;
constexpr int kKey7 = kIdKeypadBase + 13;

// The character Ctrl+Z gives an edit box.
constexpr wchar_t kCtrlZ = 0x1A;

std::string Narrow(const std::wstring& text) {
  std::string out;
  for (wchar_t c : text) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

// Puts `text` on the clipboard as Unicode text.
bool SetClipboardText(const std::wstring& text) {
  if (!OpenClipboard(nullptr)) return false;
  EmptyClipboard();
  const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
  bool placed = false;
  if (memory) {
    memcpy(GlobalLock(memory), text.c_str(), bytes);
    GlobalUnlock(memory);
    placed = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    if (!placed) GlobalFree(memory);
  }
  CloseClipboard();
  return placed;
}

class NomikuInputE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const wchar_t* file : {L"" NOMIKU_PROGRAM_FILE, L"" NOMIKU_LIBRARY_FILE}) {
      ASSERT_TRUE(CopyFileW((ProgramFolder() + L"\\" + file).c_str(),
                            program_folder_.File(file).c_str(), FALSE));
    }
    process_ = std::make_unique<NomikuProcess>(program_folder_.File(L"" NOMIKU_PROGRAM_FILE),
                                               appdata_.Path());
    ASSERT_TRUE(process_->Started());
    HWND handle = process_->WaitForMainWindow();
    ASSERT_NE(handle, nullptr);
    w_.emplace(handle);
    expression_ = w_->Control(kIdEditEqu);
  }
  void TearDown() override {
    if (!w_) return;
    PostMessageW(w_->Handle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(process_->WaitForExit(), std::optional<DWORD>(0));
  }

  // Types characters into the expression box (replacing a selection, as typing does).
  void TypeChars(const std::wstring& text) {
    for (wchar_t c : text) PostMessageW(expression_, WM_CHAR, c, 1);
  }
  void ExpectExpression(const std::wstring& text) {
    EXPECT_TRUE(WaitUntil([&] { return w_->Text(kIdEditEqu) == text; }, std::chrono::seconds(5)))
        << "expression: " << Narrow(w_->Text(kIdEditEqu)) << ", expected " << Narrow(text);
  }
  // Clear, type, Enter: the answer box shows `answer`.
  void ExpectAnswer(const std::wstring& typed, const std::wstring& answer) {
    w_->Click(kIdButtonClear);
    ExpectExpression(L"");
    TypeChars(typed);
    ExpectExpression(typed);
    w_->PressEnter();
    EXPECT_TRUE(WaitUntil([&] { return w_->Text(kIdEditAns) == answer; }, std::chrono::seconds(10)))
        << Narrow(typed) << " answered " << Narrow(w_->Text(kIdEditAns));
  }

  TempFolder program_folder_;
  TempFolder appdata_;
  std::unique_ptr<NomikuProcess> process_;
  std::optional<MainWindow> w_;
  HWND expression_ = nullptr;
};

TEST_F(NomikuInputE2eTest, GroupingMarksInsideBracketsAreRemoved) {
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"(1,234)+1", L"1,235"},
      {L"sqrt(1,000,000)", L"1,000"},
      {L"2*(1,234.5)", L"2,469"},
      {L"( 2 * 3 )", L"6"},  // blanks in brackets stay, as before
  };
  for (const auto& [typed, answer] : cases) ExpectAnswer(typed, answer);
  // The program's own answer, put into brackets, computes as shown.
  ExpectAnswer(L"1234567.5", L"1,234,567.5");
  ExpectAnswer(L"(" + w_->Text(kIdEditAns) + L")*2", L"2,469,135");
}

TEST_F(NomikuInputE2eTest, FullWidthInputComputesAsItsAsciiForm) {
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"\uFF11\uFF12\uFF13\uFF0B\uFF14", L"127"},  // １２３＋４
      {L"2\u00D73", L"6"},                          // 2×3
      {L"(100 + \uFF15"
       L"0)",
       L"150"},                                               // (100 + ５0)
      {L"9\u00F73\u22121", L"2"},                             // 9÷3−1
      {L"\uFF11\uFF0C\uFF10\uFF10\uFF10\u3000+1", L"1,001"},  // １，０００　+1
  };
  for (const auto& [typed, answer] : cases) ExpectAnswer(typed, answer);

  // A full-width name is stored folded and found by its ASCII form (and the other way round).
  ExpectAnswer(L"\uFF41\uFF1D\uFF12", L"2");  // ａ＝２
  EXPECT_EQ(w_->ListItems(), std::vector<std::wstring>{L"a=2"});
  ExpectAnswer(L"a*3", L"6");
  ExpectAnswer(L"\uFF41+1", L"3");
  // The expression box and the history keep what was typed.
  EXPECT_EQ(w_->Text(kIdEditEqu), L"\uFF41+1");
  EXPECT_EQ(w_->HistoryItems().front(), L"\uFF41+1");
}

TEST_F(NomikuInputE2eTest, TypingAfterAResultStartsANewExpression) {
  ExpectAnswer(L"100*1.08", L"108");
  // The whole expression is selected with the caret at its end.
  EXPECT_TRUE(WaitUntil([&] { return w_->Selection(kIdEditEqu) == std::make_pair(0, 8); }));
  TypeChars(L"200");
  ExpectExpression(L"200");
  w_->PressEnter();
  EXPECT_TRUE(WaitUntil([&] { return w_->Text(kIdEditAns) == L"200"; }));

  // A keypad key starts a new one too.
  EXPECT_TRUE(WaitUntil([&] { return w_->Selection(kIdEditEqu) == std::make_pair(0, 3); }));
  w_->Click(kKey7);
  ExpectExpression(L"7");

  // An arrow key keeps the old expression for editing.
  w_->PressEnter();
  ExpectAnswer(L"100*1.08", L"108");
  w_->PressKey(expression_, VK_RIGHT);
  EXPECT_TRUE(WaitUntil([&] { return w_->Selection(kIdEditEqu) == std::make_pair(8, 8); }));
  TypeChars(L"+1");
  ExpectExpression(L"100*1.08+1");

  // After an error the fault is selected (the "0" of "1/0").
  ExpectAnswer(L"1/0", L"error!!");
  EXPECT_EQ(w_->Selection(kIdEditEqu), std::make_pair(2, 3));
}

TEST_F(NomikuInputE2eTest, TypingInTheDigitBoxKeepsTheFocusThere) {
  ExpectAnswer(L"1/3", L"0.333333333333333");
  HWND digits = w_->Control(kIdNumberBox1);
  w_->ClickAt(digits, 5, 5);
  ASSERT_TRUE(WaitUntil([&] { return w_->FocusedWindow() == digits; }));
  // Type "12" over the box's text, each key to whatever has the focus then.
  SendMessageW(digits, EM_SETSEL, 0, -1);
  PostMessageW(w_->FocusedWindow(), WM_CHAR, L'1', 1);
  ASSERT_TRUE(WaitUntil([&] { return w_->Text(kIdNumberBox1) == L"1"; }));
  PostMessageW(w_->FocusedWindow(), WM_CHAR, L'2', 1);
  WaitUntil([&] { return w_->Text(kIdNumberBox1) == L"12"; }, std::chrono::seconds(3));
  EXPECT_EQ(w_->Text(kIdNumberBox1), L"12");
  EXPECT_EQ(w_->FocusedWindow(), digits);
  EXPECT_EQ(w_->Text(kIdEditEqu), L"1/3");
  EXPECT_EQ(w_->Text(kIdEditAns), L"0.333333333333");

  // The spin buttons give the focus back to the expression box.
  RECT r{};
  GetClientRect(w_->Spin(), &r);
  w_->ClickAt(w_->Spin(), r.right / 2, r.bottom * 3 / 4);
  EXPECT_TRUE(WaitUntil([&] { return w_->FocusedWindow() == expression_; }));
  EXPECT_NE(w_->Text(kIdNumberBox1), L"12");
  EXPECT_EQ(w_->Text(kIdEditEqu), L"1/3");
}

TEST_F(NomikuInputE2eTest, LongPastedTextIsComputedWhole) {
  // 20,000 ones: 39,999 characters, beyond the 30,000 an edit box takes by default.
  std::wstring sum = L"1";
  for (int i = 1; i < 20000; ++i) sum += L"+1";
  ASSERT_TRUE(SetClipboardText(sum));
  auto length = [&] {
    return static_cast<size_t>(SendMessageW(expression_, WM_GETTEXTLENGTH, 0, 0));
  };
  w_->Click(kIdButtonClear);
  SendMessageW(expression_, WM_PASTE, 0, 0);
  EXPECT_TRUE(WaitUntil([&] { return length() == sum.size(); })) << "length " << length();
  w_->PressEnter();
  EXPECT_TRUE(
      WaitUntil([&] { return w_->Text(kIdEditAns) == L"20,000"; }, std::chrono::seconds(60)))
      << "answer: " << Narrow(w_->Text(kIdEditAns));
  // A keypad key still edits the long text.
  w_->Click(kIdButtonRight);
  w_->Click(kKey2);
  EXPECT_TRUE(WaitUntil([&] { return length() == sum.size() + 1; }));
}

TEST_F(NomikuInputE2eTest, UserValueAtTheTopOfTheRangeStaysFinite) {
  ExpectAnswer(L"m = 1.7976931348623157e308", L"1.79769313486232E308");
  ExpectAnswer(L"m/1e308", L"1.79769313486232");
  ExpectAnswer(L"-m/1e308", L"-1.79769313486232");
  // The answer inserted by a double-click reads back as itself too.
  ExpectAnswer(L"m", L"1.79769313486232E308");
  w_->Click(kIdButtonClear);
  w_->DoubleClick(kIdEditAns, 5, 5);
  ASSERT_TRUE(WaitUntil([&] { return !w_->Text(kIdEditEqu).empty(); }));
  TypeChars(L"/m");
  w_->PressEnter();
  EXPECT_TRUE(WaitUntil([&] { return w_->Text(kIdEditAns) == L"1"; }))
      << Narrow(w_->Text(kIdEditEqu)) << " answered " << Narrow(w_->Text(kIdEditAns));
}

TEST_F(NomikuInputE2eTest, KeysDeleteClearAndHistoryCanBeUndone) {
  // Each action starts from a text set from outside, which leaves the box nothing to undo; the
  // action's own change is then what Ctrl+Z takes back.
  auto undo = [&] { PostMessageW(expression_, WM_CHAR, kCtrlZ, 1); };
  auto start_with = [&](const wchar_t* text, int caret) {
    w_->SetText(kIdEditEqu, text);
    w_->SetCaret(kIdEditEqu, caret);
  };
  ExpectAnswer(L"3*4", L"12");
  ExpectAnswer(L"1+2", L"3");

  // The buttons: from "1+2" with the caret at `caret`, the click leaves `after`.
  struct ButtonCase {
    const char* name;
    int button;
    int caret;
    const wchar_t* after;
  };
  const ButtonCase buttons[] = {
      {"Clear", kIdButtonClear, 3, L""},
      {"a keypad key", kKey3, 3, L"1+23"},
      {"Delete", kIdButtonDel, 0, L"+2"},
  };
  for (const ButtonCase& c : buttons) {
    SCOPED_TRACE(c.name);
    start_with(L"1+2", c.caret);
    w_->Click(c.button);
    ExpectExpression(c.after);
    undo();
    ExpectExpression(L"1+2");
  }

  // A history choice (the older of the two entries).
  start_with(L"9", 1);
  w_->PressKey(expression_, VK_F4);
  ASSERT_TRUE(WaitUntil([&] { return w_->HistoryDroppedDown(); }));
  w_->PressKey(w_->FocusedWindow(), VK_DOWN);
  w_->PressKey(w_->FocusedWindow(), VK_RETURN);
  ASSERT_TRUE(WaitUntil([&] { return !w_->HistoryDroppedDown(); }));
  ExpectExpression(L"3*4");
  ASSERT_TRUE(WaitUntil([&] { return w_->FocusedWindow() == expression_; }));
  undo();
  ExpectExpression(L"9");
}

}  // namespace
}  // namespace nomiku::e2e

// End-to-end tests of how the real Nomiku.exe reads what is typed: every text is computed as
// meant, or the status line says where and why it is not, with the fault selected; refused
// names store nothing; the answer continues on an operator key; the caret survives the other
// controls; the answer box is read-only and copies the plain number.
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

constexpr int kKeyMinus = kIdKeypadBase + 4;  // Button4 "-"
constexpr int kKey8 = kIdKeypadBase + 14;     // Button14 "8"
constexpr wchar_t kCtrlZ = 0x1A;

std::string Narrow(const std::wstring& text) {
  std::string out;
  for (wchar_t c : text) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      char buffer[8];
      snprintf(buffer, sizeof buffer, "\\u%04X", static_cast<unsigned>(c));
      out += buffer;
    }
  }
  return out;
}

std::wstring ClipboardText() {
  std::wstring text;
  if (!OpenClipboard(nullptr)) return text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
      text = chars;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

void ClearClipboard() {
  if (!OpenClipboard(nullptr)) return;
  EmptyClipboard();
  CloseClipboard();
}

class NomikuReadingE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const wchar_t* file : {L"" NOMIKU_PROGRAM_FILE, L"" NOMIKU_LIBRARY_FILE}) {
      ASSERT_TRUE(CopyFileW((ProgramFolder() + L"\\" + file).c_str(),
                            program_folder_.File(file).c_str(), FALSE));
    }
    Start();
  }
  void Start() {
    process_ = std::make_unique<NomikuProcess>(program_folder_.File(L"" NOMIKU_PROGRAM_FILE),
                                               appdata_.Path());
    ASSERT_TRUE(process_->Started());
    HWND handle = process_->WaitForMainWindow();
    ASSERT_NE(handle, nullptr);
    w_.emplace(handle);
    expression_ = w_->Control(kIdEditEqu);
  }
  void Close() {
    PostMessageW(w_->Handle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(process_->WaitForExit(), std::optional<DWORD>(0));
    w_.reset();
  }
  void TearDown() override {
    if (w_) Close();
  }

  std::wstring Status() const { return w_->Text(kIdStatusLine); }
  void TypeChars(const std::wstring& text) {
    for (wchar_t c : text) PostMessageW(expression_, WM_CHAR, c, 1);
  }
  void ExpectExpression(const std::wstring& text) {
    EXPECT_TRUE(WaitUntil([&] { return w_->Text(kIdEditEqu) == text; }, std::chrono::seconds(5)))
        << "expression: " << Narrow(w_->Text(kIdEditEqu)) << ", expected " << Narrow(text);
  }
  // Clear, type (set, for texts with tabs), Enter.
  void Enter(const std::wstring& typed) {
    w_->Click(kIdButtonClear);
    ExpectExpression(L"");
    w_->SetText(kIdEditEqu, typed);
    ExpectExpression(typed);
    w_->PressEnter();
  }
  void ExpectAnswer(const std::wstring& typed, const std::wstring& answer) {
    Enter(typed);
    EXPECT_TRUE(WaitUntil([&] { return w_->Text(kIdEditAns) == answer; }, std::chrono::seconds(10)))
        << Narrow(typed) << " answered " << Narrow(w_->Text(kIdEditAns));
    EXPECT_TRUE(WaitUntil([&] { return Status().empty(); }))
        << Narrow(typed) << ": status " << Narrow(Status());
  }
  // "error!!", the status line starting with `status`, the fault's units [begin, end) selected
  // with the focus in the expression box.
  void ExpectFault(const std::wstring& typed, const std::wstring& status, int begin, int end) {
    Enter(typed);
    EXPECT_TRUE(WaitUntil([&] { return Status().rfind(status, 0) == 0; }))
        << Narrow(typed) << ": status " << Narrow(Status()) << ", expected " << Narrow(status);
    EXPECT_EQ(w_->Text(kIdEditAns), L"error!!") << Narrow(typed);
    EXPECT_EQ(w_->Selection(kIdEditEqu), std::make_pair(begin, end)) << Narrow(typed);
    EXPECT_EQ(w_->FocusedWindow(), expression_) << Narrow(typed);
  }

  TempFolder program_folder_;
  TempFolder appdata_;
  std::unique_ptr<NomikuProcess> process_;
  std::optional<MainWindow> w_;
  HWND expression_ = nullptr;
};

TEST_F(NomikuReadingE2eTest, BlanksAndSeparatorsGroupOnlyWellFormedNumbers) {
  ExpectAnswer(L"1 234+1", L"1,235");
  ExpectAnswer(L"(1 234)+1", L"1,235");
  ExpectAnswer(L"1 234 567", L"1,234,567");
  ExpectAnswer(L"sin 1", L"0.841470984807897");
  ExpectAnswer(L"2 pi", L"6.28318530717959");
  ExpectAnswer(L"(1,234)+1", L"1,235");
  // Two spreadsheet cells, two numbers side by side, misplaced separators.
  ExpectFault(L"1,000\t2,000", L"6文字目", 5, 6);
  ExpectFault(L"12 34", L"3文字目", 2, 3);
  ExpectFault(L"1,5", L"2文字目: 桁区切り", 1, 2);
  ExpectFault(L"1,23", L"2文字目: 桁区切り", 1, 2);
  ExpectFault(L"10,5%", L"3文字目: 桁区切り", 2, 3);
  ExpectFault(L"1.234,5", L"6文字目: 桁区切り", 5, 6);
  // The next successful calculation clears the status line.
  ExpectAnswer(L"1,234,567.5*2", L"2,469,135");
}

TEST_F(NomikuReadingE2eTest, SkippedCharactersAreFaults) {
  ExpectFault(L"3;4", L"2文字目", 1, 2);
  ExpectFault(L"12:30", L"3文字目", 2, 3);
  ExpectFault(L"2[3]", L"2文字目", 1, 2);
  ExpectFault(L"100$", L"4文字目", 3, 4);
  // Unknown names, one differing from a built-in only in case.
  ExpectFault(L"SIN(1)", L"1文字目: 名前 SIN はありません (sin ?)", 0, 3);
  ExpectFault(L"2+foo", L"3文字目: 名前 foo はありません", 2, 5);
}

TEST_F(NomikuReadingE2eTest, JapaneseNumberFormsAndHexadecimalAnswersReadBack) {
  ExpectAnswer(L"\u00A51,000+500\u5186", L"1,500");  // ¥1,000+500円
  ExpectAnswer(L"\uFFE52,000*\u25B31", L"-2,000");   // ￥2,000*△1
  ExpectAnswer(L"\u25B2500+1000", L"500");           // ▲500+1000
  ExpectAnswer(L"10\u201020\u30FC5", L"-15");        // 10‐20ー5
  ExpectAnswer(L"0x00FF", L"255");
  ExpectAnswer(L"0x0012 D688", L"1,234,568");
  // The answer box's own hexadecimal text, computed on.
  w_->Click(kIdCheckBoxHex);
  ExpectAnswer(L"-2", L"0xFFFF FFFF FFFF FFFE");
  ExpectAnswer(L"(" + w_->Text(kIdEditAns) + L")*3", L"0xFFFF FFFF FFFF FFFA");
  // Outside the signed 64-bit range the status line says so; the box keeps its text.
  Enter(L"1e30");
  EXPECT_TRUE(WaitUntil([&] { return w_->Text(kIdEditAns) == L"0x8000 0000 0000 0000"; }));
  EXPECT_TRUE(WaitUntil([&] { return Status().find(L"64") != std::wstring::npos; }))
      << Narrow(Status());
  w_->Click(kIdCheckBoxHex);
  EXPECT_TRUE(WaitUntil([&] { return Status().empty(); })) << Narrow(Status());
  EXPECT_TRUE(WaitUntil([&] { return w_->Text(kIdEditAns) == L"1E30"; }));
}

TEST_F(NomikuReadingE2eTest, RefusedNamesStoreNothingAndNamesIgnoreCase) {
  const std::pair<const wchar_t*, const wchar_t*> refused[] = {
      {L"sin=3", L"1文字目: 名前 sin は組み込みの関数の名前です"},
      {L"PI=3", L"1文字目: 名前 PI は組み込みの定数の名前です"},
      {L"e=5", L"1文字目: 名前 e は組み込みの定数の名前です"},
      {L"5=3", L"1文字目: 数 5 は名前にできません"},
      {L"2*3=7", L"1文字目: 名前 2*3 は使えません"},
  };
  for (const auto& [typed, status] : refused) {
    const int name_end = static_cast<int>(std::wstring(typed).find(L'='));
    ExpectFault(typed, status, 0, name_end);
    EXPECT_TRUE(w_->ListItems().empty()) << Narrow(typed);
  }
  // After such refusals the built-in names still mean themselves.
  ExpectAnswer(L"sin(0)+e-e", L"0");
  // One rule for names: R replaces r, and r then finds it.
  ExpectAnswer(L"r=4", L"4");
  ExpectAnswer(L"R=5", L"5");
  EXPECT_EQ(w_->ListItems(), std::vector<std::wstring>{L"R=5"});
  ExpectAnswer(L"r*2", L"10");
  // Nothing refused reached the settings file.
  Close();
  Start();
  EXPECT_EQ(w_->ListItems(), std::vector<std::wstring>{L"R=5"});
}

TEST_F(NomikuReadingE2eTest, UserValuesAreExactAndFaultsInsideThemNameThem) {
  ExpectAnswer(L"k=1/3", L"0.333333333333333");
  EXPECT_EQ(w_->ListItems(), std::vector<std::wstring>{L"k=0.333333333333333"});
  ExpectAnswer(L"k*3", L"1");
  ExpectAnswer(L"big=2^60", L"1.15292150460685E18");
  ExpectAnswer(L"big-2^60", L"0");
  // Exact after a restart too: the settings file holds the shortest exact text.
  Close();
  Start();
  ExpectAnswer(L"k*3", L"1");
  ExpectAnswer(L"big-2^60", L"0");
  // A value that cannot take part in a calculation is named at its place.
  ExpectAnswer(L"huge=1e999", L"INF");
  ExpectFault(L"2+huge", L"3文字目: ユーザ定義定数 huge", 2, 6);
}

TEST_F(NomikuReadingE2eTest, AnOperatorKeyFirstContinuesFromTheAnswer) {
  ExpectAnswer(L"100*1.08", L"108");
  // From the keypad: "- 8" Enter.
  w_->Click(kKeyMinus);
  ExpectExpression(L"108-");
  w_->Click(kKey8);
  ExpectExpression(L"108-8");
  w_->PressEnter();
  EXPECT_TRUE(WaitUntil([&] { return w_->Text(kIdEditAns) == L"100"; }));
  // Typed, with the answer's exact text.
  ExpectAnswer(L"1/3", L"0.333333333333333");
  TypeChars(L"*3");
  ExpectExpression(L"0.3333333333333333*3");
  w_->PressEnter();
  EXPECT_TRUE(WaitUntil([&] { return w_->Text(kIdEditAns) == L"1"; }));
  // Ctrl+Z takes the answer back and leaves the key.
  TypeChars(L"-");
  ExpectExpression(L"1-");
  PostMessageW(expression_, WM_CHAR, kCtrlZ, 1);
  ExpectExpression(L"-");
  TypeChars(L"8");
  ExpectExpression(L"-8");
  w_->PressEnter();
  EXPECT_TRUE(WaitUntil([&] { return w_->Text(kIdEditAns) == L"-8"; }));
  // Any other key first starts anew; after Esc the box is empty and "-8" can be typed.
  TypeChars(L"5");
  ExpectExpression(L"5");
  w_->PressEnter();
  EXPECT_TRUE(WaitUntil([&] { return w_->Text(kIdEditAns) == L"5"; }));
  w_->PressKey(expression_, VK_ESCAPE);
  ExpectExpression(L"");
  TypeChars(L"-8");
  ExpectExpression(L"-8");
}

TEST_F(NomikuReadingE2eTest, TheCaretSurvivesTheOtherControls) {
  ExpectAnswer(L"x=71", L"71");
  ExpectAnswer(L"y=1", L"1");
  w_->SetText(kIdEditEqu, L"71+2");
  w_->SetCaret(kIdEditEqu, 4);
  // 16進表示, twice.
  w_->ClickAt(w_->Control(kIdCheckBoxHex), 5, 5);
  EXPECT_TRUE(WaitUntil([&] { return w_->Checked(kIdCheckBoxHex); }));
  EXPECT_TRUE(WaitUntil([&] { return w_->FocusedWindow() == expression_; }));
  EXPECT_EQ(w_->Selection(kIdEditEqu), std::make_pair(4, 4));
  w_->Click(kIdCheckBoxHex);
  EXPECT_TRUE(WaitUntil([&] { return !w_->Checked(kIdCheckBoxHex); }));
  EXPECT_EQ(w_->Selection(kIdEditEqu), std::make_pair(4, 4));
  // The spin buttons.
  RECT r{};
  GetClientRect(w_->Spin(), &r);
  w_->ClickAt(w_->Spin(), r.right / 2, r.bottom * 3 / 4);
  EXPECT_TRUE(WaitUntil([&] { return w_->Text(kIdNumberBox1) == L"14"; }));
  EXPECT_TRUE(WaitUntil([&] { return w_->FocusedWindow() == expression_; }));
  EXPECT_EQ(w_->Selection(kIdEditEqu), std::make_pair(4, 4));
  // The list's 削除, with a selection in the expression box.
  w_->SetCaret(kIdEditEqu, 0);
  SendMessageW(expression_, EM_SETSEL, 1, 3);
  SendMessageW(w_->Control(kIdListBox1), LB_SETCURSEL, 0, 0);
  HWND menu = OpenListMenu(*process_, *w_);
  ASSERT_NE(menu, nullptr);
  ChooseMenuItem(menu, 1);
  ASSERT_TRUE(WaitUntil([&] { return w_->ListItems().size() == 1u; }));
  EXPECT_TRUE(WaitUntil([&] { return w_->FocusedWindow() == expression_; }));
  EXPECT_EQ(w_->Selection(kIdEditEqu), std::make_pair(1, 3));
  // Typing goes on where the caret was.
  w_->SetCaret(kIdEditEqu, 4);
  TypeChars(L"0");
  ExpectExpression(L"71+20");
}

TEST_F(NomikuReadingE2eTest, TheAnswerBoxIsReadOnlyAndCopiesThePlainNumber) {
  HWND answer = w_->Control(kIdEditAns);
  EXPECT_NE(GetWindowLongW(answer, GWL_STYLE) & ES_READONLY, 0);
  ExpectAnswer(L"1234567/3", L"411,522.333333333");
  PostMessageW(answer, WM_CHAR, L'9', 1);
  Sleep(300);
  EXPECT_EQ(w_->Text(kIdEditAns), L"411,522.333333333");
  // Ctrl+Shift+C in the expression box, as a user presses it.
  ClearClipboard();
  SetForegroundWindow(w_->Handle());
  ASSERT_TRUE(WaitUntil([&] { return w_->FocusedWindow() == expression_; }));
  INPUT keys[6] = {};
  for (INPUT& key : keys) key.type = INPUT_KEYBOARD;
  keys[0].ki.wVk = VK_CONTROL;
  keys[1].ki.wVk = VK_SHIFT;
  keys[2].ki.wVk = 'C';
  keys[3].ki.wVk = 'C';
  keys[3].ki.dwFlags = KEYEVENTF_KEYUP;
  keys[4].ki.wVk = VK_SHIFT;
  keys[4].ki.dwFlags = KEYEVENTF_KEYUP;
  keys[5].ki.wVk = VK_CONTROL;
  keys[5].ki.dwFlags = KEYEVENTF_KEYUP;
  ASSERT_EQ(SendInput(6, keys, sizeof(INPUT)), 6u);
  EXPECT_TRUE(WaitUntil([&] { return ClipboardText() == L"411522.3333333333"; }))
      << Narrow(ClipboardText());
  // 答えをコピー in the answer box's context menu, in the hexadecimal form.
  w_->Click(kIdCheckBoxHex);
  EXPECT_TRUE(WaitUntil([&] { return w_->Text(kIdEditAns) == L"0x0006 4782"; }));
  ClearClipboard();
  PostMessageW(answer, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(answer), MAKELPARAM(300, 100));
  HWND menu = process_->WaitForMenu();
  ASSERT_NE(menu, nullptr);
  ChooseMenuItem(menu, 1);
  EXPECT_TRUE(WaitUntil([&] { return ClipboardText() == L"0x0006 4782"; }))
      << Narrow(ClipboardText());
}

}  // namespace
}  // namespace nomiku::e2e

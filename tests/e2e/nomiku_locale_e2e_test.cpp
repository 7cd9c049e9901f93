// End-to-end tests of the real Nomiku.exe under a user number format with a decimal comma and
// a point for digit grouping, set in the registry as the control panel would.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/window/control_ids.h"
#include "common/settings/mem_ini_file.h"
#include "product_names.h"
#include "tests/e2e/nomiku_driver.h"

namespace nomiku::e2e {
namespace {

constexpr wchar_t kInternationalKey[] = L"Control Panel\\International";

std::optional<std::wstring> ReadUserValue(const wchar_t* name) {
  wchar_t data[64] = {};
  DWORD size = sizeof data - sizeof(wchar_t);
  if (RegGetValueW(HKEY_CURRENT_USER, kInternationalKey, name, RRF_RT_REG_SZ, nullptr, data,
                   &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  return std::wstring(data);
}

void WriteUserValue(const wchar_t* name, const std::optional<std::wstring>& value) {
  if (!value) {
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kInternationalKey, name);
    return;
  }
  RegSetKeyValueW(HKEY_CURRENT_USER, kInternationalKey, name, REG_SZ, value->c_str(),
                  static_cast<DWORD>((value->size() + 1) * sizeof(wchar_t)));
}

// Sets the user's decimal and thousands separators for the life of the object; the prefix's
// earlier values come back at its end, also when a test fails.
class ScopedNumberFormat {
 public:
  ScopedNumberFormat(const wchar_t* decimal, const wchar_t* thousands)
      : old_decimal_(ReadUserValue(L"sDecimal")), old_thousands_(ReadUserValue(L"sThousand")) {
    WriteUserValue(L"sDecimal", decimal);
    WriteUserValue(L"sThousand", thousands);
  }
  ~ScopedNumberFormat() {
    WriteUserValue(L"sDecimal", old_decimal_);
    WriteUserValue(L"sThousand", old_thousands_);
  }
  ScopedNumberFormat(const ScopedNumberFormat&) = delete;
  ScopedNumberFormat& operator=(const ScopedNumberFormat&) = delete;

 private:
  std::optional<std::wstring> old_decimal_;
  std::optional<std::wstring> old_thousands_;
};

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

TEST(NomikuLocaleE2eTest, DecimalCommaIsReadWrittenAndSubstituted) {
  TempFolder program_folder;
  TempFolder appdata;
  const std::wstring exe = program_folder.File(L"" NOMIKU_PROGRAM_FILE);
  for (const wchar_t* file : {L"" NOMIKU_PROGRAM_FILE, L"" NOMIKU_LIBRARY_FILE}) {
    ASSERT_TRUE(CopyFileW((ProgramFolder() + L"\\" + file).c_str(),
                          program_folder.File(file).c_str(), FALSE));
  }
  const std::wstring settings_path =
      appdata.File(L"" NOMIKU_MAKER_FOLDER "\\" NOMIKU_PROGRAM_BASE_NAME ".ini");
  CreateDirectoryW(appdata.File(L"" NOMIKU_MAKER_FOLDER).c_str(), nullptr);
  // A value stored under this locale (quoted) and one stored under a decimal-point locale.
  WriteTextFile(settings_path, "[userValList]\r\nCount=2\r\n0=h,\"0,5\"\r\n1=q,0.25\r\n");

  ScopedNumberFormat format(L",", L".");
  NomikuProcess process(exe, appdata.Path());
  ASSERT_TRUE(process.Started());
  HWND handle = process.WaitForMainWindow();
  ASSERT_NE(handle, nullptr);
  MainWindow w(handle);
  EXPECT_EQ(w.ListItems(), (std::vector<std::wstring>{L"h=0,5", L"q=0,25"}));

  // What the user types and sees keeps the locale's separators; the library gets a point.
  const struct {
    const wchar_t* typed;
    const wchar_t* answer;
  } cases[] = {
      {L"1,5+1", L"2,5"},   {L"1.234,5 + 1", L"1.235,5"}, {L"(1.000,25)*2", L"2.000,5"},
      {L"h+1", L"1,5"},  // the stored values are substituted with their own digits
      {L"(q)*h", L"0,125"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Narrow(c.typed));
    w.Click(kIdButtonClear);
    w.Type(c.typed);
    w.PressEnter();
    EXPECT_TRUE(WaitUntil([&] { return w.Text(kIdEditAns) == c.answer; }, std::chrono::seconds(5)))
        << "answer: " << Narrow(w.Text(kIdEditAns));
  }

  // A double-click on the answer inserts the locale's text, which computes again.
  w.Click(kIdButtonClear);
  w.DoubleClick(kIdEditAns, 5, 5);
  ASSERT_TRUE(WaitUntil([&] { return w.Text(kIdEditEqu) == L"0,125"; }))
      << "expression: " << Narrow(w.Text(kIdEditEqu));
  w.Type(L"*4");
  w.PressEnter();
  EXPECT_TRUE(WaitUntil([&] { return w.Text(kIdEditAns) == L"0,5"; }))
      << "answer: " << Narrow(w.Text(kIdEditAns));

  // An assignment is shown and stored in the locale's form and substituted like the others.
  w.Click(kIdButtonClear);
  w.Type(L"t=1/8");
  w.PressEnter();
  ASSERT_TRUE(WaitUntil([&] { return w.ListItems().size() == 3u; }));
  EXPECT_EQ(w.ListItems().front(), L"t=0,125");
  w.Click(kIdButtonClear);
  w.Type(L"t*8+0,5");
  w.PressEnter();
  EXPECT_TRUE(WaitUntil([&] { return w.Text(kIdEditAns) == L"1,5"; }))
      << "answer: " << Narrow(w.Text(kIdEditAns));

  // The thousands separator "." groups only a well-formed number: "1.5" is refused at it.
  w.Click(kIdButtonClear);
  w.Type(L"1.5");
  w.PressEnter();
  EXPECT_TRUE(WaitUntil([&] { return w.Text(kIdEditAns) == L"error!!"; }));
  EXPECT_EQ(w.Text(kIdStatusLine).rfind(L"2\u6587\u5b57\u76ee", 0), 0u);  // 2文字目
  EXPECT_EQ(w.Selection(kIdEditEqu), std::make_pair(1, 2));

  PostMessageW(handle, WM_CLOSE, 0, 0);
  std::optional<DWORD> code = process.WaitForExit();
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 0u);
  const MemIniFile saved(std::u16string(settings_path.begin(), settings_path.end()));
  EXPECT_EQ(saved.ReadString(u"userValList", u"0", u""), u"t,\"0,125\"");
  EXPECT_EQ(saved.ReadString(u"userValList", u"1", u""), u"h,\"0,5\"");
}

TEST(NomikuLocaleE2eTest, ApostropheGroupsOnlyWellFormedNumbers) {
  TempFolder program_folder;
  TempFolder appdata;
  for (const wchar_t* file : {L"" NOMIKU_PROGRAM_FILE, L"" NOMIKU_LIBRARY_FILE}) {
    ASSERT_TRUE(CopyFileW((ProgramFolder() + L"\\" + file).c_str(),
                          program_folder.File(file).c_str(), FALSE));
  }
  ScopedNumberFormat format(L".", L"'");
  NomikuProcess process(program_folder.File(L"" NOMIKU_PROGRAM_FILE), appdata.Path());
  ASSERT_TRUE(process.Started());
  HWND handle = process.WaitForMainWindow();
  ASSERT_NE(handle, nullptr);
  MainWindow w(handle);
  w.Type(L"1'234.5+1");
  w.PressEnter();
  EXPECT_TRUE(WaitUntil([&] { return w.Text(kIdEditAns) == L"1'235.5"; }))
      << "answer: " << Narrow(w.Text(kIdEditAns));
  // The program's own answer reads back.
  w.Click(kIdButtonClear);
  w.Type(w.Text(kIdEditAns) + L"*2");
  w.PressEnter();
  EXPECT_TRUE(WaitUntil([&] { return w.Text(kIdEditAns) == L"2'471"; }))
      << "answer: " << Narrow(w.Text(kIdEditAns));
  w.Click(kIdButtonClear);
  w.Type(L"1'5");
  w.PressEnter();
  EXPECT_TRUE(WaitUntil([&] { return w.Text(kIdEditAns) == L"error!!"; }));
  EXPECT_EQ(w.Selection(kIdEditEqu), std::make_pair(1, 2));
  PostMessageW(handle, WM_CLOSE, 0, 0);
  EXPECT_EQ(process.WaitForExit(), std::optional<DWORD>(0));
}

TEST(NomikuLocaleE2eTest, DecimalKeyWritesTheLocaleSeparator) {
  TempFolder program_folder;
  TempFolder appdata;
  for (const wchar_t* file : {L"" NOMIKU_PROGRAM_FILE, L"" NOMIKU_LIBRARY_FILE}) {
    ASSERT_TRUE(CopyFileW((ProgramFolder() + L"\\" + file).c_str(),
                          program_folder.File(file).c_str(), FALSE));
  }
  ScopedNumberFormat format(L",", L".");
  NomikuProcess process(program_folder.File(L"" NOMIKU_PROGRAM_FILE), appdata.Path());
  ASSERT_TRUE(process.Started());
  HWND handle = process.WaitForMainWindow();
  ASSERT_NE(handle, nullptr);
  MainWindow w(handle);
  constexpr int kDecimalKey = kIdKeypadBase + 2;
  EXPECT_EQ(w.Text(kDecimalKey), L",");
  // Keypad 1 , 5 * 2 and Enter.
  for (int key : {5, 2, 10, 8, 6}) w.Click(kIdKeypadBase + key);
  EXPECT_EQ(w.Text(kIdEditEqu), L"1,5*2");
  w.PressEnter();
  EXPECT_TRUE(WaitUntil([&] { return w.Text(kIdEditAns) == L"3"; }))
      << "answer: " << Narrow(w.Text(kIdEditAns));
  PostMessageW(handle, WM_CLOSE, 0, 0);
  EXPECT_EQ(process.WaitForExit(), std::optional<DWORD>(0));
}

}  // namespace
}  // namespace nomiku::e2e

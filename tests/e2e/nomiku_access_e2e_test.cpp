// End-to-end tests of what a screen reader and a keyboard-only user meet: the real Nomiku.exe,
// asked through the system's accessibility interface (oleacc) from this process, and driven by
// keys alone.
#include <windows.h>

#include <oleacc.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/window/control_ids.h"
#include "tests/e2e/nomiku_driver.h"

namespace nomiku::e2e {
namespace {

class NomikuAccessE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CopyFileW((ProgramFolder() + L"\\Nomiku.exe").c_str(),
                          program_folder_.File(L"Nomiku.exe").c_str(), FALSE));
    ASSERT_TRUE(CopyFileW((ProgramFolder() + L"\\Vexal.dll").c_str(),
                          program_folder_.File(L"Vexal.dll").c_str(), FALSE));
  }
  // Starts the program with these user values ("name,value" each) and waits for its window.
  void Start(const std::vector<std::string>& values = {}) {
    if (!values.empty()) {
      std::string text = "[userValList]\r\nCount=" + std::to_string(values.size()) + "\r\n";
      for (size_t i = 0; i < values.size(); ++i)
        text += std::to_string(i) + "=" + values[i] + "\r\n";
      CreateDirectoryW(appdata_.File(L"Morivane").c_str(), nullptr);
      WriteTextFile(appdata_.File(L"Morivane\\Nomiku.ini"), text);
    }
    process_ =
        std::make_unique<NomikuProcess>(program_folder_.File(L"Nomiku.exe"), appdata_.Path());
    ASSERT_TRUE(process_->Started());
    HWND window = process_->WaitForMainWindow();
    ASSERT_NE(window, nullptr);
    w_ = std::make_unique<MainWindow>(window);
    ASSERT_TRUE(WaitUntil([&] { return w_->FocusedWindow() == w_->Control(kIdEditEqu); }));
  }
  void Close() {
    PostMessageW(w_->Handle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(process_->WaitForExit(), std::optional<DWORD>(0));
  }
  // Presses Tab until `target` has the focus; false when it never gets it in `limit` presses.
  bool TabTo(HWND target, int limit = 8) {
    for (int i = 0; i < limit && w_->FocusedWindow() != target; ++i) {
      HWND from = w_->FocusedWindow();
      w_->PressKey(from, VK_TAB);
      if (!WaitUntil([&] { return w_->FocusedWindow() != from; }, std::chrono::seconds(5)))
        return false;
    }
    return w_->FocusedWindow() == target;
  }

  TempFolder program_folder_;
  TempFolder appdata_;
  std::unique_ptr<NomikuProcess> process_;
  std::unique_ptr<MainWindow> w_;
};

// --- asked through oleacc, as a screen reader asks ---

struct ComApartment {
  ComApartment() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
  ~ComApartment() { CoUninitialize(); }
};

// The client object of a window, as another process sees it; null when there is none.
struct Accessible {
  explicit Accessible(HWND window) {
    result = AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT),
                                        __uuidof(IAccessible), reinterpret_cast<void**>(&object));
  }
  HRESULT result = 0;
  ~Accessible() {
    if (object) object->Release();
  }
  Accessible(const Accessible&) = delete;
  Accessible& operator=(const Accessible&) = delete;

  static VARIANT Self() {
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    return self;
  }
  static std::wstring Take(HRESULT result, BSTR text) {
    std::wstring value = SUCCEEDED(result) && text ? std::wstring(text) : L"";
    SysFreeString(text);
    return value;
  }
  std::wstring Name() const {
    BSTR text = nullptr;
    HRESULT result = object->get_accName(Self(), &text);
    return Take(result, text);
  }
  std::wstring DefaultAction() const {
    BSTR text = nullptr;
    HRESULT result = object->get_accDefaultAction(Self(), &text);
    return Take(result, text);
  }
  long Role() const {
    VARIANT role{};
    if (FAILED(object->get_accRole(Self(), &role)) || role.vt != VT_I4) return -1;
    return role.lVal;
  }

  IAccessible* object = nullptr;
};

BOOL CALLBACK CollectKeypadKey(HWND window, LPARAM param) {
  if (ClassName(window) == L"NomikuPushButton")
    reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
  return TRUE;
}

// Value-change events of the answer box, as a screen reader hooks them (out of context).
std::vector<HWND> g_value_changes;
void CALLBACK OnWinEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD,
                         DWORD) {
  if (event == EVENT_OBJECT_VALUECHANGE && object == OBJID_CLIENT && child == CHILDID_SELF)
    g_value_changes.push_back(window);
}

TEST_F(NomikuAccessE2eTest, ScreenReaderHearsNamedKeysAndBoxesPressesKeysAndHearsTheAnswer) {
  ComApartment com;
  Start();
  std::vector<HWND> keys;
  EnumChildWindows(w_->Handle(), CollectKeypadKey, reinterpret_cast<LPARAM>(&keys));
  ASSERT_EQ(keys.size(), 41u);  // 36 keys that insert, Enter, the arrows, Delete and Clear

  // Every key: a push button with a name of its own that is no symbol.
  std::map<std::wstring, std::wstring> name_of;  // caption -> name
  std::set<std::wstring> names;
  for (HWND key : keys) {
    Accessible a(key);
    ASSERT_NE(a.object, nullptr) << "caption " << testing::PrintToString(WindowText(key));
    EXPECT_EQ(a.Role(), ROLE_SYSTEM_PUSHBUTTON);
    EXPECT_EQ(a.DefaultAction(), L"押す");
    std::wstring name = a.Name();
    EXPECT_FALSE(name.empty());
    names.insert(name);
    name_of[WindowText(key)] = name;
  }
  EXPECT_EQ(names.size(), keys.size()) << "two keys share a name";
  for (auto [caption, name] : std::map<std::wstring, std::wstring>{{L"^", L"べき乗"},
                                                                   {L"||", L"絶対値"},
                                                                   {L"()", L"括弧"},
                                                                   {L"!", L"階乗"},
                                                                   {L"←", L"左へ"},
                                                                   {L"→", L"右へ"},
                                                                   {L"7", L"7"}})
    EXPECT_EQ(name_of[caption], name) << testing::PrintToString(caption);

  // The boxes are named as their labels say.
  for (auto [id, name] : std::map<int, std::wstring>{{kIdEditEqu, L"式"},
                                                     {kIdComboBoxEqu, L"履歴"},
                                                     {kIdListBox1, L"ユーザ定義定数"},
                                                     {kIdEditAns, L"答え"},
                                                     {kIdNumberBox1, L"表示桁"}}) {
    Accessible a(w_->Control(id));
    ASSERT_NE(a.object, nullptr) << id;
    EXPECT_EQ(a.Name(), name) << id;
  }

  // Keys pressed through their default action build the expression; the answer's change is
  // announced on the answer box.
  HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_VALUECHANGE, EVENT_OBJECT_VALUECHANGE, nullptr,
                                       OnWinEvent, process_->Id(), 0, WINEVENT_OUTOFCONTEXT);
  ASSERT_NE(hook, nullptr);
  for (int number : {13, 3, 6}) {  // "7", "+", "2"
    Accessible key(w_->Control(kIdKeypadBase + number));
    VARIANT self = Accessible::Self();
    EXPECT_EQ(key.object->accDoDefaultAction(self), S_OK);
  }
  ASSERT_TRUE(WaitUntil([&] { return w_->Text(kIdEditEqu) == L"7+2"; }))
      << testing::PrintToString(w_->Text(kIdEditEqu));
  EXPECT_EQ(w_->FocusedWindow(), w_->Control(kIdEditEqu));
  g_value_changes.clear();
  {
    Accessible enter(w_->Control(kIdButtonEnter));
    VARIANT self = Accessible::Self();
    EXPECT_EQ(enter.object->accDoDefaultAction(self), S_OK);
  }
  ASSERT_TRUE(WaitUntil([&] { return w_->Text(kIdEditAns) == L"9"; }));
  auto pump = [] {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  };
  EXPECT_TRUE(WaitUntil([&] {
    pump();
    for (HWND window : g_value_changes)
      if (window == w_->Control(kIdEditAns)) return true;
    return false;
  })) << "no value change of the answer box";

  // A fault's place and reason in the status line are announced the same way.
  g_value_changes.clear();
  w_->SetText(kIdEditEqu, L"3;4");
  {
    Accessible enter(w_->Control(kIdButtonEnter));
    VARIANT self = Accessible::Self();
    EXPECT_EQ(enter.object->accDoDefaultAction(self), S_OK);
  }
  ASSERT_TRUE(WaitUntil([&] { return !w_->Text(kIdStatusLine).empty(); }));
  EXPECT_TRUE(WaitUntil([&] {
    pump();
    for (HWND window : g_value_changes)
      if (window == w_->Control(kIdStatusLine)) return true;
    return false;
  })) << "no value change of the status line";
  UnhookWinEvent(hook);
  Close();
}

// --- the keyboard alone ---

TEST_F(NomikuAccessE2eTest, TabReachesTheDigitBoxAndTheListWhoseKeysWork) {
  Start({"alpha,1", "beta,2"});
  HWND expression = w_->Control(kIdEditEqu);
  HWND list = w_->Control(kIdListBox1);

  // Tab goes round every tab stop in the order they stand on the screen.
  std::vector<HWND> order;
  for (int i = 0; i < 5; ++i) {
    HWND from = w_->FocusedWindow();
    w_->PressKey(from, VK_TAB);
    ASSERT_TRUE(WaitUntil([&] { return w_->FocusedWindow() != from; }));
    order.push_back(w_->FocusedWindow());
  }
  EXPECT_EQ(order, (std::vector<HWND>{w_->Control(kIdEditAns), w_->Control(kIdCheckBoxHex),
                                      w_->Control(kIdNumberBox1), list, expression}));

  // Enter in the list puts the selected name into the expression, as a double-click does; it
  // calculates nothing.
  w_->Type(L"2*");
  ASSERT_TRUE(TabTo(list));
  w_->PressKey(list, VK_DOWN);
  w_->PressKey(list, VK_DOWN);
  ASSERT_TRUE(WaitUntil([&] { return SendMessageW(list, LB_GETCURSEL, 0, 0) == 1; }));
  w_->PressKey(list, VK_RETURN);
  ASSERT_TRUE(WaitUntil([&] { return w_->Text(kIdEditEqu) == L"2*beta"; }))
      << testing::PrintToString(w_->Text(kIdEditEqu));
  EXPECT_EQ(w_->FocusedWindow(), expression);
  EXPECT_EQ(w_->Text(kIdEditAns), L"");
  EXPECT_TRUE(w_->HistoryItems().empty());

  // Delete in the list deletes the selected entry; the focus stays in the list, on the entry
  // that took its place.
  ASSERT_TRUE(TabTo(list));
  SendMessageW(list, LB_SETCURSEL, 0, 0);
  w_->PressKey(list, VK_DELETE);
  ASSERT_TRUE(WaitUntil([&] { return w_->ListItems().size() == 1u; }));
  EXPECT_EQ(w_->ListItems(), std::vector<std::wstring>{L"beta=2"});
  EXPECT_EQ(w_->FocusedWindow(), list);
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 0);

  // The context-menu key opens the list's menu; so does Shift+F10, pressed as a user does.
  w_->PressKey(list, VK_APPS);
  HWND menu = process_->WaitForMenu();
  ASSERT_NE(menu, nullptr);
  PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(menu); }));
  ASSERT_TRUE(WaitUntil([&] { return w_->FocusedWindow() == list; }));
  SetForegroundWindow(w_->Handle());
  INPUT keys[4] = {};
  for (INPUT& key : keys) key.type = INPUT_KEYBOARD;
  keys[0].ki.wVk = VK_SHIFT;
  keys[1].ki.wVk = VK_F10;
  keys[2].ki.wVk = VK_F10;
  keys[2].ki.dwFlags = KEYEVENTF_KEYUP;
  keys[3].ki.wVk = VK_SHIFT;
  keys[3].ki.dwFlags = KEYEVENTF_KEYUP;
  ASSERT_EQ(SendInput(4, keys, sizeof(INPUT)), 4u);
  menu = process_->WaitForMenu();
  ASSERT_NE(menu, nullptr) << "Shift+F10 opened no menu";
  PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(menu); }));
  Close();
}

TEST_F(NomikuAccessE2eTest, RightClickChoosesTheEntryTheMenuActsOn) {
  Start({"alpha,1", "beta,2", "gamma,3"});
  HWND list = w_->Control(kIdListBox1);
  ASSERT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), LB_ERR);
  RECT item{};
  SendMessageW(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
  LPARAM point = MAKELPARAM(item.left + 5, (item.top + item.bottom) / 2);
  PostMessageW(list, WM_RBUTTONDOWN, MK_RBUTTON, point);
  PostMessageW(list, WM_RBUTTONUP, 0, point);
  HWND menu = process_->WaitForMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 1);
  // "削除", the first item, acts on the entry under the pointer.
  ChooseMenuItem(menu, 1);
  ASSERT_TRUE(WaitUntil([&] { return w_->ListItems().size() == 2u; }));
  EXPECT_EQ(w_->ListItems(), (std::vector<std::wstring>{L"alpha=1", L"gamma=3"}));
  Close();
}

TEST_F(NomikuAccessE2eTest, EscapeClearsUndoablyAndAnEmptyHistoryKeepsTheTyping) {
  Start();
  HWND expression = w_->Control(kIdEditEqu);

  // F4, Alt+Down and the box's button with no history: no list opens, the typing goes on.
  w_->Type(L"1+");
  w_->PressKey(expression, VK_F4);
  w_->PressKey(expression, VK_DOWN, true);
  HWND combo = w_->Control(kIdComboBoxEqu);
  RECT box{};
  GetClientRect(combo, &box);
  w_->ClickAt(combo, box.right - 4, box.bottom / 2);
  w_->Type(L"2");
  EXPECT_EQ(w_->Text(kIdEditEqu), L"1+2");
  EXPECT_FALSE(w_->HistoryDroppedDown());
  EXPECT_EQ(w_->FocusedWindow(), expression);

  // Escape clears the expression as the Clear key does, and the clearing can be undone.
  w_->PressKey(expression, VK_ESCAPE);
  ASSERT_TRUE(WaitUntil([&] { return w_->Text(kIdEditEqu).empty(); }));
  EXPECT_EQ(w_->FocusedWindow(), expression);
  SendMessageW(expression, EM_UNDO, 0, 0);
  EXPECT_EQ(w_->Text(kIdEditEqu), L"1+2");

  // Escape in another control clears the expression too.
  ASSERT_TRUE(TabTo(w_->Control(kIdCheckBoxHex)));
  w_->PressKey(w_->Control(kIdCheckBoxHex), VK_ESCAPE);
  ASSERT_TRUE(WaitUntil([&] { return w_->Text(kIdEditEqu).empty(); }));
  EXPECT_EQ(w_->FocusedWindow(), expression);
  Close();
}

TEST_F(NomikuAccessE2eTest, F1OpensTheGuideBesideTheProgramOrSaysItIsMissing) {
  Start();
  // Missing: a message that names the file and where it was looked for.
  w_->PressKey(w_->Control(kIdEditEqu), VK_F1);
  HWND dialog = process_->WaitForDialog();
  ASSERT_NE(dialog, nullptr);
  std::wstring message;
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    if (ClassName(child) == L"Static" && WindowText(child).size() > message.size())
      message = WindowText(child);
  EXPECT_NE(message.find(L"Nomiku.txt"), std::wstring::npos) << testing::PrintToString(message);
  EXPECT_NE(message.find(program_folder_.File(L"Nomiku.txt")), std::wstring::npos);
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(dialog); }));

  // Present: it opens in another program's window, and Nomiku shows no message.
  WriteTextFile(program_folder_.File(L"Nomiku.txt"), "guide\r\n");
  w_->PressKey(w_->Control(kIdEditEqu), VK_F1);
  HWND viewer = nullptr;
  ASSERT_TRUE(WaitUntil(
      [&] {
        for (HWND top = GetTopWindow(nullptr); top; top = GetWindow(top, GW_HWNDNEXT)) {
          DWORD pid = 0;
          GetWindowThreadProcessId(top, &pid);
          if (pid != process_->Id() && IsWindowVisible(top) &&
              WindowText(top).find(L"Nomiku") != std::wstring::npos) {
            viewer = top;
            return true;
          }
        }
        return false;
      },
      std::chrono::seconds(60)))
      << "no window shows the guide";
  DWORD viewer_pid = 0;
  GetWindowThreadProcessId(viewer, &viewer_pid);
  PostMessageW(viewer, WM_CLOSE, 0, 0);
  if (HANDLE viewer_process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, viewer_pid)) {
    if (WaitForSingleObject(viewer_process, 10000) != WAIT_OBJECT_0)
      TerminateProcess(viewer_process, 0);
    CloseHandle(viewer_process);
  }
  EXPECT_TRUE(IsWindowEnabled(w_->Handle())) << "a message box holds the window";
  Close();
}

}  // namespace
}  // namespace nomiku::e2e

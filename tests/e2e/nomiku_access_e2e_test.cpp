// End-to-end tests of what a screen reader and a keyboard-only user meet: the real Nomiku.exe,
// asked through the system's accessibility interface (oleacc) from this process, and driven by
// keys alone.
#include <windows.h>

#include <oleacc.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/window/control_ids.h"
#include "product_names.h"
#include "tests/e2e/nomiku_driver.h"
#include "tests/e2e/pixel_capture.h"

namespace nomiku::e2e {
namespace {

class NomikuAccessE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CopyFileW((ProgramFolder() + L"\\" NOMIKU_PROGRAM_FILE).c_str(),
                          program_folder_.File(L"" NOMIKU_PROGRAM_FILE).c_str(), FALSE));
    ASSERT_TRUE(CopyFileW((ProgramFolder() + L"\\" NOMIKU_LIBRARY_FILE).c_str(),
                          program_folder_.File(L"" NOMIKU_LIBRARY_FILE).c_str(), FALSE));
  }
  // Starts the program with these user values ("name,value" each) and more settings, and waits
  // for its window.
  void Start(const std::vector<std::string>& values = {}, const std::string& more = "") {
    if (!values.empty() || !more.empty()) {
      std::string text = more + "[userValList]\r\nCount=" + std::to_string(values.size()) + "\r\n";
      for (size_t i = 0; i < values.size(); ++i)
        text += std::to_string(i) + "=" + values[i] + "\r\n";
      CreateDirectoryW(appdata_.File(L"" NOMIKU_MAKER_FOLDER).c_str(), nullptr);
      WriteTextFile(appdata_.File(L"" NOMIKU_MAKER_FOLDER "\\" NOMIKU_PROGRAM_BASE_NAME ".ini"),
                    text);
    }
    process_ = std::make_unique<NomikuProcess>(program_folder_.File(L"" NOMIKU_PROGRAM_FILE),
                                               appdata_.Path());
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
  long State() const {
    VARIANT state{};
    if (FAILED(object->get_accState(Self(), &state)) || state.vt != VT_I4) return 0;
    return state.lVal;
  }
  std::wstring Description() const {
    BSTR text = nullptr;
    HRESULT result = object->get_accDescription(Self(), &text);
    return Take(result, text);
  }
  std::wstring KeyboardShortcut() const {
    BSTR text = nullptr;
    HRESULT result = object->get_accKeyboardShortcut(Self(), &text);
    return Take(result, text);
  }
  // The windows of the object's children, in the order the object lists them.
  std::vector<HWND> ChildWindows() const {
    std::vector<HWND> windows;
    LONG count = 0;
    if (FAILED(object->get_accChildCount(&count)) || count <= 0) return windows;
    std::vector<VARIANT> children(static_cast<size_t>(count));
    LONG got = 0;
    if (FAILED(AccessibleChildren(object, 0, count, children.data(), &got))) return windows;
    for (LONG i = 0; i < got; ++i) {
      VARIANT& child = children[static_cast<size_t>(i)];
      if (child.vt == VT_DISPATCH && child.pdispVal) {
        IAccessible* accessible = nullptr;
        HWND window = nullptr;
        if (SUCCEEDED(child.pdispVal->QueryInterface(__uuidof(IAccessible),
                                                     reinterpret_cast<void**>(&accessible)))) {
          WindowFromAccessibleObject(accessible, &window);
          accessible->Release();
        }
        windows.push_back(window);
      }
      VariantClear(&child);
    }
    return windows;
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

// The value changes of the process's windows while it lives.
class ValueChangeHook {
 public:
  explicit ValueChangeHook(DWORD process) {
    g_value_changes.clear();
    hook_ = SetWinEventHook(EVENT_OBJECT_VALUECHANGE, EVENT_OBJECT_VALUECHANGE, nullptr, OnWinEvent,
                            process, 0, WINEVENT_OUTOFCONTEXT);
  }
  ~ValueChangeHook() {
    if (hook_) UnhookWinEvent(hook_);
  }
  ValueChangeHook(const ValueChangeHook&) = delete;
  ValueChangeHook& operator=(const ValueChangeHook&) = delete;
  bool Hooked() const { return hook_ != nullptr; }
  // Whether `window` reported a change since the last Forget, waiting for it a while.
  bool Changed(HWND window) const {
    return WaitUntil(
        [&] {
          MSG message;
          while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
          for (HWND changed : g_value_changes)
            if (changed == window) return true;
          return false;
        },
        std::chrono::seconds(5));
  }
  void Forget() const { g_value_changes.clear(); }

 private:
  HWINEVENTHOOK hook_ = nullptr;
};

// Presses keys as a user does (SendInput, to the foreground window): the modifiers down, the key,
// the modifiers up; with `quick`, the modifiers are let go before the key.
void PressChord(HWND window, std::vector<WORD> modifiers, WORD key, bool quick = false) {
  SetForegroundWindow(window);
  std::vector<INPUT> keys;
  auto add = [&](WORD vk, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    keys.push_back(input);
  };
  for (WORD modifier : modifiers) add(modifier, false);
  add(key, false);
  if (!quick) add(key, true);
  for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it) add(*it, true);
  if (quick) add(key, true);
  SendInput(static_cast<UINT>(keys.size()), keys.data(), sizeof(INPUT));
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
  // Each name starts with the caption a voice-control user reads, then says what the key
  // does; the typed equivalent is the key's shortcut.
  for (HWND key : keys) {
    Accessible a(key);
    const std::wstring caption = WindowText(key);
    EXPECT_EQ(a.Name().rfind(caption, 0), 0u) << testing::PrintToString(a.Name());
  }
  struct KeyCase {
    std::wstring caption, name, shortcut, description;
  };
  std::map<std::wstring, HWND> key_of;
  for (HWND key : keys) key_of[WindowText(key)] = key;
  for (const KeyCase& c : std::vector<KeyCase>{{L"^", L"^ べき乗", L"^", L""},
                                               {L"||", L"|| 絶対値", L"||", L""},
                                               {L"sqrt()", L"sqrt() 平方根", L"sqrt()", L""},
                                               {L"pi", L"pi 円周率", L"pi", L"円周率(3.1416...)"},
                                               {L"!", L"! 階乗", L"!", L""},
                                               {L"7", L"7", L"7", L""},
                                               {L"Enter", L"Enter 計算", L"Enter", L""},
                                               {L"←", L"← 左へ", L"Left", L"カーソル移動"},
                                               {L"Delete", L"Delete 削除", L"Del", L""},
                                               {L"Clear", L"Clear クリア", L"Esc", L""}}) {
    SCOPED_TRACE(testing::PrintToString(c.caption));
    ASSERT_TRUE(key_of.count(c.caption));
    Accessible a(key_of[c.caption]);
    EXPECT_EQ(a.Name(), c.name);
    EXPECT_EQ(a.KeyboardShortcut(), c.shortcut);
    // A description only where it adds to the name.
    EXPECT_EQ(a.Description(), c.description);
  }

  // The boxes are named as their labels say, and so are the parts the boxes are made of.
  for (auto [window, name] :
       std::vector<std::pair<HWND, std::wstring>>{{w_->Control(kIdEditEqu), L"式"},
                                                  {w_->Control(kIdComboBoxEqu), L"履歴"},
                                                  {w_->HistoryEdit(), L"履歴"},
                                                  {w_->Control(kIdListBox1), L"ユーザ定義定数"},
                                                  {w_->Control(kIdEditAns), L"答え"},
                                                  {w_->Control(kIdNumberBox1), L"表示桁"},
                                                  {w_->Spin(), L"表示桁の増減"}}) {
    Accessible a(window);
    ASSERT_NE(a.object, nullptr) << testing::PrintToString(name);
    EXPECT_EQ(a.Name(), name);
  }
  EXPECT_EQ(Accessible(w_->Spin()).Role(), ROLE_SYSTEM_SPINBUTTON);
  // The answer's label tells how to insert the answer.
  EXPECT_EQ(Accessible(w_->Control(kIdLabel5)).Description(),
            L"ダブルクリックか Ctrl+Shift+A で答えを代入");

  // The window's children come as they are seen: the expression row, the keypad on the left row
  // by row, then the answer, its switches and the list on the right, and the status line.
  {
    Accessible form(w_->Handle());
    ASSERT_NE(form.object, nullptr);
    std::vector<int> ids;
    for (HWND child : form.ChildWindows()) {
      int id = GetDlgCtrlID(child);
      if (id) ids.push_back(id);
    }
    auto at = [&](int id) { return std::find(ids.begin(), ids.end(), id) - ids.begin(); };
    std::vector<int> seen{kIdLabel4, kIdEditEqu, kIdComboBoxEqu};
    std::vector<HWND> keypad = keys;
    std::sort(keypad.begin(), keypad.end(), [](HWND a, HWND b) {
      RECT ra{}, rb{};
      GetWindowRect(a, &ra);
      GetWindowRect(b, &rb);
      return std::make_pair(ra.top, ra.left) < std::make_pair(rb.top, rb.left);
    });
    for (HWND key : keypad) seen.push_back(GetDlgCtrlID(key));
    for (int id : {kIdLabel5, kIdEditAns, kIdCheckBoxHex, kIdCheckBoxDegrees, kIdLabel1,
                   kIdNumberBox1, kIdComboBoxRounding, kIdLabel3, kIdListBox1, kIdStatusLine})
      seen.push_back(id);
    std::vector<int> listed;
    for (int id : ids)
      if (std::find(seen.begin(), seen.end(), id) != seen.end()) listed.push_back(id);
    EXPECT_EQ(listed, seen);
    EXPECT_LT(at(kIdListBox1), static_cast<long>(ids.size()));
  }

  // Keys pressed through their default action build the expression; the answer's change is
  // announced on the answer box.
  ValueChangeHook hook(process_->Id());
  ASSERT_TRUE(hook.Hooked());
  for (int number : {13, 3, 6}) {  // "7", "+", "2"
    Accessible key(w_->Control(kIdKeypadBase + number));
    VARIANT self = Accessible::Self();
    EXPECT_EQ(key.object->accDoDefaultAction(self), S_OK);
  }
  ASSERT_TRUE(WaitUntil([&] { return w_->Text(kIdEditEqu) == L"7+2"; }))
      << testing::PrintToString(w_->Text(kIdEditEqu));
  EXPECT_EQ(w_->FocusedWindow(), w_->Control(kIdEditEqu));
  hook.Forget();
  {
    Accessible enter(w_->Control(kIdButtonEnter));
    VARIANT self = Accessible::Self();
    EXPECT_EQ(enter.object->accDoDefaultAction(self), S_OK);
  }
  ASSERT_TRUE(WaitUntil([&] { return w_->Text(kIdEditAns) == L"9"; }));
  HWND answer = w_->Control(kIdEditAns);
  EXPECT_TRUE(hook.Changed(answer)) << "no value change of the answer box";

  // Every other change of the answer is heard too: 16進表示, pressed with Space, which keeps the
  // focus and reports the box's new state, and the digit box.
  HWND hex = w_->Control(kIdCheckBoxHex);
  Accessible hex_box(hex);
  ASSERT_NE(hex_box.object, nullptr);
  EXPECT_EQ(hex_box.Role(), ROLE_SYSTEM_CHECKBUTTON);
  EXPECT_FALSE(hex_box.State() & STATE_SYSTEM_CHECKED);
  ASSERT_TRUE(TabTo(hex));
  hook.Forget();
  PressChord(w_->Handle(), {}, VK_SPACE);
  ASSERT_TRUE(WaitUntil([&] { return w_->Text(kIdEditAns) == L"0x0009"; }))
      << testing::PrintToString(w_->Text(kIdEditAns));
  EXPECT_TRUE(hook.Changed(answer)) << "16進表示";
  EXPECT_TRUE(hex_box.State() & STATE_SYSTEM_CHECKED);
  EXPECT_EQ(w_->FocusedWindow(), hex);
  PressChord(w_->Handle(), {}, VK_SPACE);
  ASSERT_TRUE(WaitUntil([&] { return w_->Text(kIdEditAns) == L"9"; }));
  EXPECT_FALSE(hex_box.State() & STATE_SYSTEM_CHECKED);
  EXPECT_EQ(w_->FocusedWindow(), hex);
  SendMessageW(w_->Control(kIdEditEqu), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"1/3"));
  w_->PressEnter();
  ASSERT_TRUE(WaitUntil([&] { return w_->Text(kIdEditAns) == L"0.333333333333333"; }));
  hook.Forget();
  HWND digits = w_->Control(kIdNumberBox1);
  ASSERT_TRUE(TabTo(digits));
  SendMessageW(digits, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"0"));  // a whole number
  ASSERT_TRUE(WaitUntil([&] { return w_->Text(kIdEditAns) == L"0"; }))
      << testing::PrintToString(w_->Text(kIdEditAns));
  EXPECT_TRUE(hook.Changed(answer)) << "digit box";

  // A fault's place and reason in the status line are announced the same way.
  hook.Forget();
  w_->SetText(kIdEditEqu, L"3;4");
  {
    Accessible enter(w_->Control(kIdButtonEnter));
    VARIANT self = Accessible::Self();
    EXPECT_EQ(enter.object->accDoDefaultAction(self), S_OK);
  }
  ASSERT_TRUE(WaitUntil([&] { return !w_->Text(kIdStatusLine).empty(); }));
  EXPECT_TRUE(hook.Changed(w_->Control(kIdStatusLine))) << "no value change of the status line";
  Close();
}

// The list's menu, owner-drawn in a style, names its items through the header that Windows'
// menu proxy reads from the item data, in the program's memory.
TEST_F(NomikuAccessE2eTest, MenuItemsCarryTheirNamesForAScreenReader) {
  ComApartment com;
  Start({"alpha,1"});
  HWND menu = OpenListMenu(*process_, *w_);
  ASSERT_NE(menu, nullptr);
  // The items' data as the system's menu proxy finds it: through the menu handle, here asked in
  // the program's thread by a hook (Wine keeps a menu inside its process), then read from the
  // program's memory.
  constexpr wchar_t kDataName[] = L"NomikuE2eMenuItemData";
  HANDLE mapping =
      CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, kDataName);
  ASSERT_NE(mapping, nullptr);
  auto* data = static_cast<volatile ULONG64*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  ASSERT_NE(data, nullptr);
  HMODULE library = LoadLibraryW((ProgramFolder() + L"\\e2e_menu_data_hook.dll").c_str());
  ASSERT_NE(library, nullptr);
  auto proc =
      reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(GetProcAddress(library, "MenuDataHook")));
  ASSERT_NE(proc, nullptr);
  HHOOK hook =
      SetWindowsHookExW(WH_CALLWNDPROC, proc, library, GetWindowThreadProcessId(menu, nullptr));
  ASSERT_NE(hook, nullptr);
  SendMessageTimeoutW(menu, RegisterWindowMessageW(kDataName), 0, 0, SMTO_BLOCK, 5000, nullptr);
  UnhookWindowsHookEx(hook);
  const ULONG64 count = data[0];
  ASSERT_EQ(count, 3u) << "the hook read no menu";
  std::vector<std::wstring> names;
  HANDLE program = OpenProcess(PROCESS_VM_READ, FALSE, process_->Id());
  ASSERT_NE(program, nullptr);
  for (ULONG64 i = 0; i < count; ++i) {
    const ULONG64 address = data[1 + i];
    ASSERT_NE(address, 0u) << "item " << i << " has no data";
    MSAAMENUINFO header{};
    SIZE_T read = 0;
    ASSERT_TRUE(ReadProcessMemory(program, reinterpret_cast<void*>(address), &header,
                                  sizeof(header), &read));
    ASSERT_EQ(header.dwMSAASignature, static_cast<DWORD>(MSAA_MENU_SIG)) << "item " << i;
    std::wstring text(header.cchWText, L'\0');
    ASSERT_TRUE(ReadProcessMemory(program, header.pszWText, text.data(),
                                  text.size() * sizeof(wchar_t), &read));
    names.push_back(text);
  }
  UnmapViewOfFile(const_cast<ULONG64*>(data));
  CloseHandle(mapping);
  CloseHandle(program);
  EXPECT_EQ(names,
            (std::vector<std::wstring>{L"削除\tCtrl+Del", L"すべて削除", L"元に戻す\tCtrl+Z"}));
  PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(menu); }));
  Close();
}

// --- the keyboard alone ---

TEST_F(NomikuAccessE2eTest, TabReachesTheDigitBoxAndTheListWhoseKeysWork) {
  Start({"alpha,1", "beta,2"});
  HWND expression = w_->Control(kIdEditEqu);
  HWND list = w_->Control(kIdListBox1);

  // Tab goes round every tab stop in the order they stand on the screen.
  std::vector<HWND> order;
  for (int i = 0; i < 7; ++i) {
    HWND from = w_->FocusedWindow();
    w_->PressKey(from, VK_TAB);
    ASSERT_TRUE(WaitUntil([&] { return w_->FocusedWindow() != from; }));
    order.push_back(w_->FocusedWindow());
  }
  EXPECT_EQ(order, (std::vector<HWND>{w_->Control(kIdEditAns), w_->Control(kIdCheckBoxHex),
                                      w_->Control(kIdCheckBoxDegrees), w_->Control(kIdNumberBox1),
                                      w_->Control(kIdComboBoxRounding), list, expression}));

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

TEST_F(NomikuAccessE2eTest, EscapeClearsUndoablyOnlyInTheExpressionAndAnEmptyHistoryKeepsTyping) {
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

  // Elsewhere Escape keeps the meaning it has there: on 16進表示, in the digit box and in the
  // list it leaves the expression as it is.
  for (int id : {kIdCheckBoxHex, kIdNumberBox1, kIdListBox1}) {
    SCOPED_TRACE(id);
    HWND control = w_->Control(id);
    ASSERT_TRUE(TabTo(control));
    w_->PressKey(control, VK_ESCAPE);
    Sleep(500);
    EXPECT_EQ(w_->Text(kIdEditEqu), L"1+2");
    // Not sent to the expression box. (Under Wine the window may lose the activation for a
    // moment as the previous test's program ends, which leaves no focus at all.)
    EXPECT_NE(w_->FocusedWindow(), expression);
  }
  Close();
}

// Alt+Down is taken as a whole: releasing Alt afterwards starts no menu mode, which would take
// the next key.
TEST_F(NomikuAccessE2eTest, AltDownLeavesNoMenuModeBehind) {
  Start();
  HWND expression = w_->Control(kIdEditEqu);
  // No history: nothing opens, and the next key is typed. (Alt is let go before the arrow, as a
  // quick hand does.)
  PressChord(w_->Handle(), {VK_MENU}, VK_DOWN, true);
  PressChord(w_->Handle(), {}, '5');
  EXPECT_TRUE(WaitUntil([&] { return w_->Text(kIdEditEqu) == L"5"; }, std::chrono::seconds(5)))
      << testing::PrintToString(w_->Text(kIdEditEqu));
  // With a history: it opens, one Escape closes it, and the next key is typed again.
  w_->PressEnter();
  ASSERT_TRUE(WaitUntil([&] { return w_->HistoryItems().size() == 1u; }));
  PressChord(w_->Handle(), {VK_MENU}, VK_DOWN, true);
  ASSERT_TRUE(WaitUntil([&] { return w_->HistoryDroppedDown(); }));
  PressChord(w_->Handle(), {}, VK_ESCAPE);
  ASSERT_TRUE(WaitUntil([&] { return !w_->HistoryDroppedDown(); }));
  ASSERT_TRUE(WaitUntil([&] { return w_->FocusedWindow() == expression; }));
  PressChord(w_->Handle(), {}, VK_END);
  PressChord(w_->Handle(), {}, '7');
  EXPECT_TRUE(WaitUntil([&] { return w_->Text(kIdEditEqu) == L"57"; }, std::chrono::seconds(5)))
      << testing::PrintToString(w_->Text(kIdEditEqu));
  Close();
}

// Ctrl+Shift+A inserts the last answer, as a double-click on it does, wherever the focus is.
TEST_F(NomikuAccessE2eTest, CtrlShiftAInsertsTheLastAnswer) {
  Start({"alpha,1"});
  w_->Type(L"6*7");
  w_->PressEnter();
  ASSERT_TRUE(WaitUntil([&] { return w_->Text(kIdEditAns) == L"42"; }));
  w_->SetText(kIdEditEqu, L"1+");
  w_->SetCaret(kIdEditEqu, 2);
  PressChord(w_->Handle(), {VK_CONTROL, VK_SHIFT}, 'A');
  ASSERT_TRUE(WaitUntil([&] { return w_->Text(kIdEditEqu) == L"1+42"; }))
      << testing::PrintToString(w_->Text(kIdEditEqu));
  // From the list: the answer goes in at the caret, and the focus back to the expression.
  ASSERT_TRUE(TabTo(w_->Control(kIdListBox1)));
  PressChord(w_->Handle(), {VK_CONTROL, VK_SHIFT}, 'A');
  ASSERT_TRUE(WaitUntil([&] { return w_->Text(kIdEditEqu) == L"1+4242"; }))
      << testing::PrintToString(w_->Text(kIdEditEqu));
  EXPECT_EQ(w_->FocusedWindow(), w_->Control(kIdEditEqu));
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
  EXPECT_NE(message.find(L"" NOMIKU_GUIDE_FILE), std::wstring::npos)
      << testing::PrintToString(message);
  EXPECT_NE(message.find(program_folder_.File(L"" NOMIKU_GUIDE_FILE)), std::wstring::npos);
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(dialog); }));

  // Present: it opens in another program's window, and Nomiku shows no message.
  WriteTextFile(program_folder_.File(L"" NOMIKU_GUIDE_FILE), "guide\r\n");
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

// --- what low vision sees: contrast measured on the screen ---

// WCAG's contrast ratio of two colours (0xRRGGBB), 1 to 21.
double Contrast(uint32_t a, uint32_t b) {
  auto luminance = [](uint32_t c) {
    double sum = 0;
    const double weights[3] = {0.2126, 0.7152, 0.0722};
    for (int i = 0; i < 3; ++i) {
      double v = ((c >> (16 - 8 * i)) & 0xFF) / 255.0;
      v = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
      sum += weights[i] * v;
    }
    return sum;
  };
  double la = luminance(a);
  double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What the screen shows in a rectangle (screen coordinates).
struct Shot {
  explicit Shot(const RECT& r) : area(r) {
    HDC screen = GetDC(nullptr);
    pixels = CapturePixels(screen, r);
    ReleaseDC(nullptr, screen);
  }
  int Width() const { return area.right - area.left; }
  int Height() const { return area.bottom - area.top; }
  uint32_t At(int x, int y) const { return pixels.at(static_cast<size_t>(y) * Width() + x); }
  // The colour most pixels of the rectangle (x0, y0)-(x1, y1) have.
  uint32_t Commonest(int x0, int y0, int x1, int y1) const {
    std::map<uint32_t, int> count;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) ++count[At(x, y)];
    uint32_t best = 0;
    int most = -1;
    for (auto [colour, n] : count)
      if (n > most) best = colour, most = n;
    return best;
  }
  // The highest contrast of a pixel of the rectangle against `background`.
  double MostContrast(int x0, int y0, int x1, int y1, uint32_t background) const {
    double most = 1;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) most = std::max(most, Contrast(At(x, y), background));
    return most;
  }
  RECT area;
  std::vector<uint32_t> pixels;
};

RECT ScreenRect(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return r;
}

class NomikuContrastE2eTest : public NomikuAccessE2eTest,
                              public ::testing::WithParamInterface<int> {};

// The menu's keyboard cursor stands out from the menu (3:1) and its text from it (4.5:1), also on
// an item that cannot be chosen.
TEST_P(NomikuContrastE2eTest, MenuCursorIsSeenOnEveryItem) {
  Start({"alpha,1"}, "[Theme]\r\nThemeID=" + std::to_string(GetParam()) + "\r\n");
  HWND list = w_->Control(kIdListBox1);
  for (bool grayed : {false, true}) {
    SCOPED_TRACE(grayed ? "greyed 削除" : "削除");
    // 削除 can be chosen while an entry is selected.
    SendMessageW(list, LB_SETCURSEL, grayed ? -1 : 0, 0);
    HWND menu = OpenListMenu(*process_, *w_);
    ASSERT_NE(menu, nullptr);
    PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);  // the cursor on the first item
    Sleep(700);
    const Shot shot(ScreenRect(menu));
    ASSERT_GT(shot.Width(), 20);
    const int h = shot.Height();
    const int w = shot.Width();
    // The two items share the inside of the frame; the menu's own colour is the commonest in the
    // lower one (すべて削除, without the cursor).
    const uint32_t menu_colour = shot.Commonest(4, h / 2 + 2, w - 4, h - 4);
    const int top0 = 2;
    const int top1 = h / 2 - 1;
    if (!grayed) {
      const uint32_t cursor = shot.Commonest(4, top0, w - 4, top1);
      EXPECT_GE(Contrast(cursor, menu_colour), 3.0) << std::hex << cursor << " on " << menu_colour;
      EXPECT_GE(shot.MostContrast(4, top0, w - 4, top1, cursor), 4.5) << "the item's text";
    } else {
      // A row of the upper item all in one colour that stands out: the cursor's frame.
      double best = 1;
      for (int y = top0; y < top1; ++y) {
        const uint32_t row = shot.Commonest(4, y, w - 4, y + 1);
        int same = 0;
        for (int x = 4; x < w - 4; ++x) same += shot.At(x, y) == row;
        if (same >= (w - 8) * 9 / 10) best = std::max(best, Contrast(row, menu_colour));
      }
      EXPECT_GE(best, 3.0) << "no cursor on the greyed item";
    }
    PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(menu); }));
  }
  Close();
}

// The focus frame (2 pixels from 144 DPI), the borders of the boxes and keys (3:1 against the
// window in the light style), the Enter key without the focus colour, the disabled digit box's
// text (4.5:1).
TEST_P(NomikuContrastE2eTest, FocusFrameBordersAndDisabledTextAreSeen) {
  // The program reads the resolution as it starts: 144 DPI for it alone.
  HKEY desktop = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0,
                          KEY_QUERY_VALUE | KEY_SET_VALUE, &desktop),
            ERROR_SUCCESS);
  DWORD old_dpi = 0;
  DWORD size = sizeof(old_dpi);
  const bool had_dpi = RegQueryValueExW(desktop, L"LogPixels", nullptr, nullptr,
                                        reinterpret_cast<BYTE*>(&old_dpi), &size) == ERROR_SUCCESS;
  const DWORD dpi = 144;
  RegSetValueExW(desktop, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi),
                 sizeof(dpi));
  Start({}, "[Theme]\r\nThemeID=" + std::to_string(GetParam()) + "\r\n");
  if (had_dpi)
    RegSetValueExW(desktop, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&old_dpi),
                   sizeof(old_dpi));
  else
    RegDeleteValueW(desktop, L"LogPixels");
  RegCloseKey(desktop);
  const bool light = GetParam() == 1;
  Sleep(700);

  // The focused expression box: its two outer lines in the focus colour, which stands out from
  // the window around it.
  const RECT expression = ScreenRect(w_->Control(kIdEditEqu));
  ASSERT_GE(expression.bottom - expression.top, 28) << "not at 144 DPI";
  const Shot edge(
      {expression.left + 20, expression.top - 3, expression.left + 21, expression.top + 3});
  const uint32_t window = edge.At(0, 0);
  const uint32_t focus = edge.At(0, 3);
  EXPECT_EQ(edge.At(0, 4), focus) << "the focus frame is one pixel";
  EXPECT_GE(Contrast(focus, window), 3.0);

  // Borders against the window; the Enter key's is not the focus colour.
  for (int id : {kIdEditAns, kIdKeypadBase + 13, kIdButtonEnter}) {
    SCOPED_TRACE(id);
    const RECT r = ScreenRect(w_->Control(id));
    const Shot line({r.left + 6, r.top - 2, r.left + 7, r.top + 1});
    const uint32_t border = line.At(0, 2);
    if (light) EXPECT_GE(Contrast(border, line.At(0, 0)), 3.0) << std::hex << border;
    if (id == kIdButtonEnter) EXPECT_NE(border, focus);
  }

  // The digit box, disabled by 16進表示: its text against its own background.
  w_->Click(kIdCheckBoxHex);
  ASSERT_TRUE(WaitUntil([&] { return !w_->Enabled(kIdNumberBox1); }));
  Sleep(500);
  HWND digits = w_->Control(kIdNumberBox1);
  RECT client{};
  GetClientRect(digits, &client);
  POINT origin{0, 0};
  ClientToScreen(digits, &origin);
  OffsetRect(&client, origin.x, origin.y);
  const Shot box(client);
  const uint32_t background = box.Commonest(0, 0, box.Width(), box.Height());
  EXPECT_GE(box.MostContrast(0, 0, box.Width(), box.Height(), background), 4.5);
  Close();
}

INSTANTIATE_TEST_SUITE_P(Styles, NomikuContrastE2eTest, ::testing::Values(1, 2),
                         [](const testing::TestParamInfo<int>& info) {
                           return info.param == 1 ? "Light" : "Dark";
                         });

}  // namespace
}  // namespace nomiku::e2e

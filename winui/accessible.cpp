#include "winui/accessible.h"

#include <commctrl.h>
#include <ole2.h>
#include <oleacc.h>

#include "common/rtl/system_function.h"
#include "common/text/wide_text.h"

namespace winui {
namespace {

using CreateStdObjectFunc = HRESULT(WINAPI*)(HWND, LONG, REFIID, void**);
using LresultFromObjectFunc = LRESULT(WINAPI*)(REFIID, WPARAM, LPUNKNOWN);
using CoInitializeExFunc = HRESULT(WINAPI*)(LPVOID, DWORD);
using SysAllocStringFunc = BSTR(WINAPI*)(const OLECHAR*);
using SysFreeStringFunc = void(WINAPI*)(BSTR);

BSTR MakeBstr(const std::u16string& text) {
  static const auto alloc =
      nomiku::SystemFunction<SysAllocStringFunc>(L"oleaut32.dll", "SysAllocString");
  return alloc ? alloc(nomiku::WidePtr(text)) : nullptr;
}

bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

// The system's client object of a window with the control's own name, description, role and
// default action over it. It keeps only the window handle: a client may hold it after the
// control is gone, and then every answer comes from the system's object (which fails once the
// window is gone).
class AccessibleProxy final : public IAccessible, public IOleWindow {
 public:
  AccessibleProxy(HWND window, IAccessible* inner, AccessibleInfo info)
      : window_(window), inner_(inner), info_(std::move(info)) {}
  AccessibleProxy(const AccessibleProxy&) = delete;
  AccessibleProxy& operator=(const AccessibleProxy&) = delete;

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch) || iid == __uuidof(IAccessible)) {
      *object = static_cast<IAccessible*>(this);
    } else if (iid == __uuidof(IOleWindow)) {
      *object = static_cast<IOleWindow*>(this);
    } else {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override {
    return static_cast<ULONG>(InterlockedIncrement(&refs_));
  }
  ULONG STDMETHODCALLTYPE Release() override {
    LONG refs = InterlockedDecrement(&refs_);
    if (refs == 0) delete this;
    return static_cast<ULONG>(refs);
  }

  // IOleWindow
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override {
    if (!window) return E_POINTER;
    *window = window_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

  // IDispatch: the system's object's.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    return inner_->GetTypeInfoCount(count);
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
    return inner_->GetTypeInfo(index, locale, info);
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                          DISPID* ids) override {
    return inner_->GetIDsOfNames(iid, names, count, locale, ids);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags,
                                   DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                                   UINT* error) override {
    return inner_->Invoke(id, iid, locale, flags, params, result, exception, error);
  }

  // IAccessible: the own parts for the object itself, the rest from the system's object.
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    return inner_->get_accParent(parent);
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override {
    return inner_->get_accChildCount(count);
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
    return inner_->get_accChild(child, object);
  }
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    if (IsSelf(child) && !info_.name.empty()) return Text(info_.name, name);
    return inner_->get_accName(child, name);
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    return inner_->get_accValue(child, value);
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
    if (IsSelf(child) && !info_.description.empty()) return Text(info_.description, description);
    return inner_->get_accDescription(child, description);
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    if (!IsSelf(child) || info_.role == 0) return inner_->get_accRole(child, role);
    if (!role) return E_POINTER;
    *role = VARIANT{};
    role->vt = VT_I4;
    role->lVal = info_.role;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    HRESULT result = inner_->get_accState(child, state);
    if (!IsSelf(child) || !info_.checkable || FAILED(result) || !state || state->vt != VT_I4)
      return result;
    state->lVal &= ~STATE_SYSTEM_CHECKED;
    if (SendMessageW(window_, BM_GETCHECK, 0, 0) == BST_CHECKED)
      state->lVal |= STATE_SYSTEM_CHECKED;
    return result;
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
    return inner_->get_accHelp(child, help);
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override {
    return inner_->get_accHelpTopic(file, child, topic);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
    if (IsSelf(child) && !info_.keyboard_shortcut.empty())
      return Text(info_.keyboard_shortcut, shortcut);
    return inner_->get_accKeyboardShortcut(child, shortcut);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
    return inner_->get_accFocus(focus);
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
    return inner_->get_accSelection(selection);
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    if (IsSelf(child) && !info_.default_action.empty()) return Text(info_.default_action, action);
    return inner_->get_accDefaultAction(child, action);
  }
  HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override {
    return inner_->accSelect(flags, child);
  }
  HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                        VARIANT child) override {
    return inner_->accLocation(left, top, width, height, child);
  }
  HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override {
    return inner_->accNavigate(direction, start, end);
  }
  HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* child) override {
    return inner_->accHitTest(x, y, child);
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    if (!IsSelf(child) || info_.action_message == 0) return inner_->accDoDefaultAction(child);
    if (!IsWindow(window_)) return E_FAIL;
    if (!IsWindowEnabled(window_)) return E_FAIL;
    // Carried out once the caller has its answer, as a click would be, never inside the call.
    return PostMessageW(window_, info_.action_message, 0, 0) ? S_OK : E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
    return inner_->put_accName(child, name);
  }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
    return inner_->put_accValue(child, value);
  }

 private:
  ~AccessibleProxy() { inner_->Release(); }

  static HRESULT Text(const std::u16string& text, BSTR* out) {
    if (!out) return E_POINTER;
    *out = MakeBstr(text);
    return *out ? S_OK : E_OUTOFMEMORY;
  }

  LONG refs_ = 1;
  HWND window_;
  IAccessible* inner_;
  AccessibleInfo info_;
};

// The COM libraries for this thread, once: marshalling the object to a client needs them.
bool ComReady() {
  static thread_local const bool ready = [] {
    static const auto initialize =
        nomiku::SystemFunction<CoInitializeExFunc>(L"ole32.dll", "CoInitializeEx");
    if (!initialize) return false;
    HRESULT result = initialize(nullptr, COINIT_APARTMENTTHREADED);
    return SUCCEEDED(result) || result == RPC_E_CHANGED_MODE;
  }();
  return ready;
}

LRESULT CALLBACK WindowPartProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                DWORD_PTR data) {
  auto* info = reinterpret_cast<AccessibleInfo*>(data);
  if (message == WM_NCDESTROY) {
    RemoveWindowSubclass(window, WindowPartProc, 0);
    delete info;
  } else if (message == WM_GETOBJECT) {
    if (LRESULT answer = AnswerGetObject(window, wparam, lparam, *info)) return answer;
  }
  return DefSubclassProc(window, message, wparam, lparam);
}

}  // namespace

void DescribeWindowPart(HWND window, const AccessibleInfo& info) {
  if (!window) return;
  auto* kept = new AccessibleInfo(info);
  // Once per window: a second description replaces the first.
  DWORD_PTR old = 0;
  if (GetWindowSubclass(window, WindowPartProc, 0, &old))
    delete reinterpret_cast<AccessibleInfo*>(old);
  if (!SetWindowSubclass(window, WindowPartProc, 0, reinterpret_cast<DWORD_PTR>(kept))) delete kept;
}

LRESULT AnswerGetObject(HWND window, WPARAM wparam, LPARAM lparam, const AccessibleInfo& info) {
  if (static_cast<LONG>(lparam) != static_cast<LONG>(OBJID_CLIENT)) return 0;
  static const auto create_std =
      nomiku::SystemFunction<CreateStdObjectFunc>(L"oleacc.dll", "CreateStdAccessibleObject");
  static const auto to_lresult =
      nomiku::SystemFunction<LresultFromObjectFunc>(L"oleacc.dll", "LresultFromObject");
  if (!create_std || !to_lresult || !ComReady()) return 0;
  IAccessible* inner = nullptr;
  if (FAILED(create_std(window, OBJID_CLIENT, __uuidof(IAccessible),
                        reinterpret_cast<void**>(&inner))) ||
      !inner)
    return 0;
  auto* proxy = new AccessibleProxy(window, inner, info);
  LRESULT result = to_lresult(__uuidof(IAccessible), wparam, static_cast<IAccessible*>(proxy));
  proxy->Release();  // the answer holds its own reference
  return result > 0 ? result : 0;
}

}  // namespace winui

// The value-change event and the UI Automation notification of AnnounceValueChange.
#include <windows.h>

#include "common/rtl/system_function.h"
#include "common/text/wide_text.h"
#include "winui/accessible.h"

namespace winui {
namespace {

// UI Automation's notification (Windows 10 1709 and later), looked up when first needed.
constexpr int kNotificationKindActionCompleted = 2;
constexpr int kNotificationProcessingImportantMostRecent = 1;
using ClientsListeningFunc = BOOL(WINAPI*)();
using HostProviderFunc = HRESULT(WINAPI*)(HWND, IUnknown**);
using RaiseNotificationFunc = HRESULT(WINAPI*)(IUnknown*, int, int, BSTR, BSTR);
using SysAllocStringFunc = BSTR(WINAPI*)(const OLECHAR*);
using SysFreeStringFunc = void(WINAPI*)(BSTR);

void RaiseNotification(HWND window, const std::u16string& text) {
  constexpr wchar_t kLibrary[] = L"uiautomationcore.dll";
  static const auto raise =
      nomiku::SystemFunction<RaiseNotificationFunc>(kLibrary, "UiaRaiseNotificationEvent");
  static const auto listening =
      nomiku::SystemFunction<ClientsListeningFunc>(kLibrary, "UiaClientsAreListening");
  static const auto host =
      nomiku::SystemFunction<HostProviderFunc>(kLibrary, "UiaHostProviderFromHwnd");
  static const auto alloc =
      nomiku::SystemFunction<SysAllocStringFunc>(L"oleaut32.dll", "SysAllocString");
  static const auto release =
      nomiku::SystemFunction<SysFreeStringFunc>(L"oleaut32.dll", "SysFreeString");
  if (!raise || !listening || !host || !alloc || !release || !listening()) return;
  IUnknown* provider = nullptr;
  if (FAILED(host(window, &provider)) || !provider) return;
  BSTR display = alloc(nomiku::WidePtr(text));
  BSTR activity = alloc(L"NomikuAnswer");
  if (display && activity)
    raise(provider, kNotificationKindActionCompleted, kNotificationProcessingImportantMostRecent,
          display, activity);
  release(display);
  release(activity);
  provider->Release();
}

}  // namespace

void AnnounceValueChange(HWND window, const std::u16string& text) {
  NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, window, OBJID_CLIENT, CHILDID_SELF);
  RaiseNotification(window, text);
}

}  // namespace winui

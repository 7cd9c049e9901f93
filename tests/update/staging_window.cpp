// Looks for the small window the update shows while it copies a package, and for Nomiku's main
// window, which carries the same title (the end-to-end test of the update).
//
// Usage: staging_window wait SECONDS   waits for the copying window with its Cancel button and
//                                      prints after how many milliseconds it appeared; exit code
//                                      3 when the main window opened first, 1 when neither came
//        staging_window cancel         clicks the Cancel button of the copying window
//        staging_window main SECONDS   waits until the main window shows while no copying window
//                                      does; prints "copying window seen" when one was shown
//                                      meanwhile; exit code 1 when the main window did not come
#include <windows.h>

#include <cstdio>
#include <cwchar>

#include "product_names.h"
#include "update/package_staging.h"

namespace {

constexpr DWORD kPollMs = 20;

// The visible copying window's Cancel button, or null.
HWND CancelButton() {
  const HWND window = ::FindWindowW(nomiku::kStagingWindowClassName, nullptr);
  if (window == nullptr || !::IsWindowVisible(window)) return nullptr;
  const HWND button = ::FindWindowExW(window, nullptr, L"Button", L"Cancel");
  return button != nullptr && ::IsWindowVisible(button) ? button : nullptr;
}

bool CopyingWindowShown() {
  const HWND window = ::FindWindowW(nomiku::kStagingWindowClassName, nullptr);
  return window != nullptr && ::IsWindowVisible(window);
}

bool MainWindowShown() {
  const HWND window = ::FindWindowW(L"" NOMIKU_WINDOW_CLASS, L"Nomiku");
  return window != nullptr && ::IsWindowVisible(window);
}

int WaitForCopyingWindow(DWORD limitMs) {
  const DWORD start = ::GetTickCount();
  for (;;) {
    const DWORD elapsed = ::GetTickCount() - start;
    if (CancelButton() != nullptr) {
      std::printf("%lu\n", static_cast<unsigned long>(elapsed));
      return 0;
    }
    if (MainWindowShown()) return 3;
    if (elapsed >= limitMs) return 1;
    ::Sleep(kPollMs);
  }
}

int WaitForMainWindow(DWORD limitMs) {
  const DWORD start = ::GetTickCount();
  bool copyingSeen = false;
  for (;;) {
    const bool copying = CopyingWindowShown();
    if (copying && !copyingSeen) {
      copyingSeen = true;
      std::printf("copying window seen\n");
      std::fflush(stdout);
    }
    if (!copying && MainWindowShown()) return 0;
    if (::GetTickCount() - start >= limitMs) return 1;
    ::Sleep(kPollMs);
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 2 && std::wcscmp(argv[1], L"cancel") == 0) {
    const HWND button = CancelButton();
    if (button == nullptr) return 1;
    DWORD_PTR result = 0;
    return ::SendMessageTimeoutW(button, BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, 5000, &result) != 0 ? 0
                                                                                               : 1;
  }
  if (argc == 3) {
    const DWORD limitMs = static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10)) * 1000u;
    if (std::wcscmp(argv[1], L"wait") == 0) return WaitForCopyingWindow(limitMs);
    if (std::wcscmp(argv[1], L"main") == 0) return WaitForMainWindow(limitMs);
  }
  std::fwprintf(stderr, L"Usage: staging_window wait SECONDS | cancel | main SECONDS\n");
  return 2;
}

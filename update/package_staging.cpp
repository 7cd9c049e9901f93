#include "update/package_staging.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "common/rtl/environment_folders.h"
#include "common/rtl/path_text.h"
#include "common/rtl/ticks.h"
#include "common/rtl/unique_handle.h"
#include "common/text/wide_text.h"

namespace nomiku {

// Shared by the caller and the copying thread, which may outlive the caller's wait when a read
// from the share stalls. The copy being written belongs to the job: a staging given up closes
// and removes it, and the folder, at once, while the thread still waits for the share; the
// thread touches it only under `lock` and never once `stop` is set.
struct StagingJob {
  std::vector<std::u16string> sources;
  std::u16string folder;
  std::vector<std::u16string> copies;  // under `lock`
  UniqueHandle output;                 // under `lock`: the copy being written
  std::mutex lock;
  std::atomic<bool> stop{false};
  std::atomic<int> state{0};  // 0 running, 1 done, 2 failed
  UniqueHandle finished{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};

  void RemoveAll() {
    std::lock_guard<std::mutex> guard(lock);
    output.reset();
    for (const std::u16string& copy : copies) ::DeleteFileW(WidePtr(copy));
    ::RemoveDirectoryW(WidePtr(folder));
  }
};

namespace {

constexpr int kFolderNameTries = 16;
constexpr DWORD kChunkBytes = 1 << 20;
constexpr int kCancelButtonId = IDCANCEL;

bool CopyOne(StagingJob& job, const std::u16string& source, const std::u16string& dest) {
  const UniqueHandle in(::CreateFileW(WidePtr(source), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (in.get() == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER expected = {};
  if (!::GetFileSizeEx(in.get(), &expected)) return false;
  {
    std::lock_guard<std::mutex> guard(job.lock);
    if (job.stop.load()) return false;
    // Exclusive: a file planted under the name is never written into.
    job.output.reset(::CreateFileW(WidePtr(dest), GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    if (job.output.get() == INVALID_HANDLE_VALUE) return false;
    job.copies.push_back(dest);
  }
  std::vector<char> buffer(kChunkBytes);
  uint64_t total = 0;
  for (;;) {
    DWORD read = 0;
    // Reads from the share, which may stall, happen without the lock.
    if (!::ReadFile(in.get(), buffer.data(), kChunkBytes, &read, nullptr)) return false;
    if (read == 0) break;
    std::lock_guard<std::mutex> guard(job.lock);
    if (job.stop.load()) return false;
    DWORD written = 0;
    if (!::WriteFile(job.output.get(), buffer.data(), read, &written, nullptr) || written != read) {
      return false;
    }
    total += read;
  }
  // The copy keeps the package file's time stamp, which the next check compares.
  FILETIME stamp = {};
  const bool stamped = ::GetFileTime(in.get(), nullptr, nullptr, &stamp) != FALSE;
  std::lock_guard<std::mutex> guard(job.lock);
  if (job.stop.load()) return false;
  if (stamped) ::SetFileTime(job.output.get(), nullptr, nullptr, &stamp);
  job.output.reset();
  return total == static_cast<uint64_t>(expected.QuadPart);
}

DWORD WINAPI RunStaging(void* parameter) {
  const std::unique_ptr<std::shared_ptr<StagingJob>> own(
      static_cast<std::shared_ptr<StagingJob>*>(parameter));
  StagingJob& job = **own;
  bool ok = true;
  for (const std::u16string& source : job.sources) {
    if (!CopyOne(job, source, job.folder + ExtractFileName(source))) {
      ok = false;
      break;
    }
  }
  // A staging given up while this thread was stalled leaves nothing behind.
  if (job.stop.load()) job.RemoveAll();
  job.state.store(ok ? 1 : 2);
  ::SetEvent(job.finished.get());
  return 0;
}

LRESULT CALLBACK StagingWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* cancelled = reinterpret_cast<bool*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wParam) == kCancelButtonId && cancelled != nullptr) *cancelled = true;
      return 0;
    case WM_CLOSE:
      if (cancelled != nullptr) *cancelled = true;
      return 0;
    default:
      return ::DefWindowProcW(window, message, wParam, lParam);
  }
}

// The small window: a line of text and a Cancel button, centred on the screen.
HWND CreateStagingWindow(bool* cancelled) {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = StagingWindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // the arrow
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kStagingWindowClassName;
  ::RegisterClassW(&windowClass);
  const int width = 320;
  const int height = 130;
  const int left = (::GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  const int top = (::GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  const HWND window = ::CreateWindowExW(WS_EX_TOPMOST, kStagingWindowClassName, L"Nomiku",
                                        WS_POPUP | WS_CAPTION | WS_SYSMENU, left, top, width,
                                        height, nullptr, nullptr, instance, nullptr);
  if (window == nullptr) return nullptr;
  ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cancelled));
  const HFONT font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  const HWND text =
      ::CreateWindowExW(0, L"STATIC", L"Copying the new version of Nomiku...",
                        WS_CHILD | WS_VISIBLE, 16, 16, 280, 20, window, nullptr, instance, nullptr);
  const HWND button = ::CreateWindowExW(
      0, L"BUTTON", L"Cancel", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 110, 50, 90,
      26, window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kCancelButtonId)), instance,
      nullptr);
  ::SendMessageW(text, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  ::SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  ::ShowWindow(window, SW_SHOWNORMAL);
  ::SetForegroundWindow(window);
  return window;
}

}  // namespace

StagingFolder::StagingFolder() {
  for (int i = 0; i < kFolderNameTries; ++i) {
    const std::u16string folder = MakeTempFileName(u"$$update", u"");
    // Exclusive: an existing folder (left behind, or planted) is never used.
    if (::CreateDirectoryW(WidePtr(folder), nullptr)) {
      folder_ = IncludeTrailingBackslash(folder);
      return;
    }
  }
}

StagingFolder::~StagingFolder() {
  if (handedOver_ || !Created()) return;
  if (job_ == nullptr) {
    ::RemoveDirectoryW(WidePtr(folder_));
    return;
  }
  job_->stop.store(true);
  // A worker still stalled removes the rest itself when its read returns.
  job_->RemoveAll();
}

StagingResult StagingFolder::Fill(const std::vector<std::u16string>& sources, uint32_t timeoutMs,
                                  uint32_t windowDelayMs) {
  if (!Created()) return StagingResult::kFailed;
  job_ = std::make_shared<StagingJob>();
  job_->sources = sources;
  job_->folder = folder_;
  if (!job_->finished) return StagingResult::kFailed;
  auto threadReference = std::make_unique<std::shared_ptr<StagingJob>>(job_);
  const UniqueHandle thread(
      ::CreateThread(nullptr, 0, RunStaging, threadReference.get(), 0, nullptr));
  if (!thread) return StagingResult::kFailed;
  threadReference.release();

  const HANDLE finished = job_->finished.get();
  const uint32_t start = ::GetTickCount();
  bool cancelled = false;
  HWND window = nullptr;
  StagingResult result = StagingResult::kStalled;
  for (;;) {
    const uint32_t elapsed = TicksElapsed(::GetTickCount(), start);
    if (elapsed >= timeoutMs) break;
    const DWORD wait = ::MsgWaitForMultipleObjects(1, &finished, FALSE,
                                                   window == nullptr && elapsed < windowDelayMs
                                                       ? windowDelayMs - elapsed
                                                       : (std::min)(timeoutMs - elapsed, 100u),
                                                   QS_ALLINPUT);
    if (wait == WAIT_OBJECT_0) {
      result = job_->state.load() == 1 ? StagingResult::kStaged : StagingResult::kFailed;
      break;
    }
    if (window == nullptr && TicksElapsed(::GetTickCount(), start) >= windowDelayMs) {
      window = CreateStagingWindow(&cancelled);
    }
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (window == nullptr || !::IsDialogMessageW(window, &message)) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
      }
    }
    if (cancelled) {
      result = StagingResult::kCancelled;
      break;
    }
  }
  if (window != nullptr) ::DestroyWindow(window);
  if (result != StagingResult::kStaged) job_->stop.store(true);
  return result;
}

}  // namespace nomiku

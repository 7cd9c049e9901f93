/*
 * Copies a file on a worker thread while the calling thread polls for the outcome until a time
 * limit. Both threads share one reference-counted job: its paths are filled in before the thread
 * starts, and only the atomic state changes afterwards. The caller can therefore return while the
 * copy is still blocked.
 */
#include "common/rtl/timed_file_copy.h"

#include <windows.h>

#include <atomic>
#include <memory>

#include "common/rtl/ticks.h"
#include "common/rtl/unique_handle.h"
#include "common/text/wide_text.h"

namespace nomiku {
namespace {

constexpr DWORD kPollIntervalMs = 10;

enum CopyState : int32_t { kCopyPending = 0, kCopyDone = 1, kCopyFailed = 2 };

// Everything the worker uses; the worker holds its own reference, so it may outlive the caller.
struct CopyJob {
  std::u16string source;
  std::u16string dest;
  std::atomic<int32_t> state{kCopyPending};
};

bool FileSize(const std::u16string& path, uint64_t* size) {
  WIN32_FILE_ATTRIBUTE_DATA data = {};
  if (!::GetFileAttributesExW(WidePtr(path), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return false;
  }
  *size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return true;
}

// Takes over the heap-allocated reference made by CopyFileWithTimeout and drops it on return,
// which frees the job if the caller has already left.
DWORD WINAPI RunCopy(void* parameter) {
  const std::unique_ptr<std::shared_ptr<CopyJob>> own(
      static_cast<std::shared_ptr<CopyJob>*>(parameter));
  CopyJob& job = **own;
  uint64_t sourceSize = 0;
  uint64_t destSize = 0;
  const bool copied = FileSize(job.source, &sourceSize) &&
                      ::CopyFileW(WidePtr(job.source), WidePtr(job.dest), FALSE) &&
                      FileSize(job.dest, &destSize) && destSize == sourceSize;
  // Stored last, so a caller that sees kCopyDone knows the size check has passed too.
  job.state.store(copied ? kCopyDone : kCopyFailed);
  return 0;
}

}  // namespace

bool CopyFileWithTimeout(const std::u16string& source, const std::u16string& dest,
                         uint32_t timeoutMs) {
  const uint32_t start = ::GetTickCount();
  auto job = std::make_shared<CopyJob>();
  job->source = source;
  job->dest = dest;
  auto threadReference = std::make_unique<std::shared_ptr<CopyJob>>(job);
  const UniqueHandle thread(::CreateThread(nullptr, 0, RunCopy, threadReference.get(), 0, nullptr));
  // No worker exists to take the reference, so threadReference frees it here.
  if (!thread) return false;
  // The worker owns the reference from now on; keeping it here would delete it twice.
  threadReference.release();
  while (TicksElapsed(::GetTickCount(), start) < timeoutMs) {
    const int32_t state = job->state.load();
    if (state != kCopyPending) return state == kCopyDone;
    ::Sleep(kPollIntervalMs);
  }
  // Catches a copy that finished during the last sleep; with a timeout of 0 this is the only look.
  return job->state.load() == kCopyDone;
}

}  // namespace nomiku

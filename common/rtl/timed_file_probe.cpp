/*
 * Asks about a file's age or existence on a worker thread, so that a path that is slow to answer
 * holds the caller up only for a limited time. RunTimedFileProbe creates the worker suspended,
 * starts it and polls its result until the value changes or time runs out. Worker and owner share
 * a reference-counted state; on a timeout the owner lets go of its part and the thread finishes
 * alone. IsSourceNewer uses this for the source, but reads the destination directly on the calling
 * thread.
 */
#include "common/rtl/timed_file_probe.h"

#include <windows.h>

#include <atomic>

#include "common/rtl/file_system_queries.h"
#include "common/rtl/packed_file_stamp.h"
#include "common/rtl/ticks.h"
#include "common/text/wide_text.h"

namespace nomiku {
namespace {

constexpr DWORD kPollIntervalMs = 10;
constexpr uint32_t kSourceProbeTimeoutMs = 3000;
// Counted in packed units of 2 seconds: 12:00:10 and 12:00:40 are 15 apart. Across a minute
// boundary less time is enough, as each minute uses only 30 of its 32 codes: 12:00:40 to 12:01:06
// is also 15.
constexpr int32_t kSourceNewerMargin = 15;

}  // namespace

// Gives the last write time as a packed local time, or -1 when the path cannot be read or is a
// folder.
int32_t FileAgeNow(const std::u16string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data = {};
  if (!::GetFileAttributesExW(WidePtr(path), GetFileExInfoStandard, &data)) return -1;
  if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return -1;
  FILETIME local = {};
  SYSTEMTIME time = {};
  if (!::FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) ||
      !::FileTimeToSystemTime(&local, &time)) {
    return -1;
  }
  return PackFileStamp(time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond);
}

// State used by both threads. The path and mode are set before the thread runs, and the result and
// terminated flag are atomic. `started` needs no such care, because the worker does not touch it.
struct TFileAgeThread::Shared {
  std::u16string path;
  int32_t mode = ProbeFileAge;
  std::atomic<int32_t> result{kProbePending};
  std::atomic<bool> terminated{false};
  bool started = false;

  void Execute() {
    // Lets a thread that is resumed only to be cleaned up end without touching the path.
    if (terminated.load()) return;
    switch (mode) {
      case ProbeDirectoryExists:
        result.store(DirectoryExists(path) ? 1 : 0);
        break;
      case ProbeFileExists:
        result.store(FileExists(path) ? 1 : 0);
        break;
      case ProbeFileAge:
        result.store(FileAgeNow(path));
        break;
      // An unknown mode leaves the result pending, so a timed probe runs until its limit.
      default:
        break;
    }
  }
};

// The thread's own reference keeps the shared state alive for as long as the thread runs.
DWORD WINAPI TFileAgeThread::Run(void* parameter) {
  std::unique_ptr<std::shared_ptr<TFileAgeThread::Shared>> own(
      static_cast<std::shared_ptr<TFileAgeThread::Shared>*>(parameter));
  (*own)->Execute();
  return 0;
}

// The thread starts suspended, so its priority is set before any work begins. The extra reference
// is released to the thread only once that exists; otherwise it is freed here.
TFileAgeThread::TFileAgeThread(const std::u16string& path, int32_t mode)
    : shared_(std::make_shared<Shared>()) {
  shared_->path = path;
  shared_->mode = mode;
  auto threadReference = std::make_unique<std::shared_ptr<Shared>>(shared_);
  handle_ = ::CreateThread(nullptr, 0, Run, threadReference.get(), CREATE_SUSPENDED, nullptr);
  if (handle_ == nullptr) return;
  threadReference.release();
  ::SetThreadPriority(handle_, THREAD_PRIORITY_BELOW_NORMAL);
}

// Waits without a limit for a started worker, so a caller that must not block has to call Abandon
// first.
TFileAgeThread::~TFileAgeThread() {
  if (handle_ == nullptr) return;
  if (!shared_->started) {
    // A worker that never ran still has to end, so that it drops its reference.
    Terminate();
    Start();
  }
  WaitFor();
  ::CloseHandle(handle_);
}

bool TFileAgeThread::Created() const { return handle_ != nullptr; }

void TFileAgeThread::Start() {
  if (handle_ == nullptr || shared_->started) return;
  shared_->started = true;
  ::ResumeThread(handle_);
}

void TFileAgeThread::Terminate() {
  if (shared_) shared_->terminated.store(true);
}

int32_t TFileAgeThread::Result() const { return shared_ ? shared_->result.load() : kProbePending; }

void TFileAgeThread::WaitFor() {
  if (handle_ != nullptr && shared_->started) ::WaitForSingleObject(handle_, INFINITE);
}

// Closing the handle does not stop the thread; its own reference keeps the state alive until it
// ends. With the handle and the state gone, the destructor has nothing to wait for and Result
// reports pending.
void TFileAgeThread::Abandon() {
  if (handle_ != nullptr) ::CloseHandle(handle_);
  handle_ = nullptr;
  shared_.reset();
}

int32_t RunTimedFileProbe(const std::u16string& path, uint32_t timeoutMs, int32_t mode) {
  const uint32_t start = ::GetTickCount();
  TFileAgeThread worker(path, mode);
  if (!worker.Created()) return kProbePending;
  // Read before Start, so this is the untouched initial value that later readings are compared
  // with.
  const int32_t pending = worker.Result();
  worker.Start();
  for (;;) {
    // The limit is tested before the result, so an answer that arrives during the last sleep is
    // dropped, and a timeout of 0 reports pending at once.
    if (TicksElapsed(::GetTickCount(), start) >= timeoutMs) {
      worker.Abandon();
      return pending;
    }
    const int32_t value = worker.Result();
    ::Sleep(kPollIntervalMs);
    if (value != pending) {
      // The result is already stored, so this wait covers only the thread's last steps.
      worker.WaitFor();
      return value;
    }
  }
}

int32_t FileAgeWithTimeout(const std::u16string& path, uint32_t timeoutMs) {
  const int32_t result = RunTimedFileProbe(path, timeoutMs, ProbeFileAge);
  return result < -1 ? -1 : result;
}

bool IsSourceNewer(const std::u16string& source, const std::u16string& dest) {
  const int32_t sourceStamp = RunTimedFileProbe(source, kSourceProbeTimeoutMs, ProbeFileAge);
  // A source that cannot be read gives -1 and does not count as newer.
  if (sourceStamp < 0) return false;
  const int32_t destStamp = FileAgeNow(dest);
  // A missing destination counts as outdated, whatever the source's stamp.
  if (destStamp == -1) return true;
  return IsStampNewerBy(sourceStamp, destStamp, kSourceNewerMargin);
}

}  // namespace nomiku

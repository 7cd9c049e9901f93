#include "update/update_guard.h"

#include <windows.h>

#include "common/rtl/ticks.h"
#include "common/text/wide_text.h"
#include "update/update_decision.h"

namespace nomiku {

InstallationMutex::InstallationMutex(const std::u16string& programKey) {
  // Global: every session that starts this installation shares it.
  const std::u16string name = u"Global\\NomikuUpdate" + PathHashText(programKey);
  mutex_ = ::CreateMutexW(nullptr, FALSE, WidePtr(name));
}

InstallationMutex::~InstallationMutex() {
  if (mutex_ == nullptr) return;
  if (held_) ::ReleaseMutex(mutex_);
  ::CloseHandle(mutex_);
}

bool InstallationMutex::Acquire(uint32_t timeoutMs) {
  if (mutex_ == nullptr) return false;
  // An abandoned mutex belonged to a start that has ended: it is ours now.
  const DWORD result = ::WaitForSingleObject(mutex_, timeoutMs);
  held_ = result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
  return held_;
}

void InstallationMutex::KeepUntilExit() { mutex_ = nullptr; }

bool IsScriptLockHeld(const std::u16string& lockPath) {
  // The script holds the file open without delete sharing; a lock file left behind is removed.
  if (::DeleteFileW(WidePtr(lockPath))) return false;
  const DWORD error = ::GetLastError();
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

void WaitForScriptLock(const std::u16string& lockPath, uint32_t timeoutMs) {
  const uint32_t start = ::GetTickCount();
  while (!IsScriptLockHeld(lockPath) && TicksElapsed(::GetTickCount(), start) < timeoutMs) {
    ::Sleep(50);
  }
}

UniqueHandle CreateProgramLock(const std::u16string& path) {
  return UniqueHandle(::CreateFileW(WidePtr(path), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
}

}  // namespace nomiku

// One update per installation at a time: a named mutex per program path, and the lock files by
// which the program and its replacement script see each other.
#ifndef NOMIKU_UPDATE_UPDATE_GUARD_H_
#define NOMIKU_UPDATE_UPDATE_GUARD_H_

#include <cstdint>
#include <string>

#include "common/rtl/unique_handle.h"

namespace nomiku {

// The mutex of one installation (named after a hash of its upper-cased program path), held from
// the update check to the program's end when an update was started, else released.
class InstallationMutex {
 public:
  explicit InstallationMutex(const std::u16string& programKey);
  InstallationMutex(const InstallationMutex&) = delete;
  InstallationMutex& operator=(const InstallationMutex&) = delete;
  ~InstallationMutex();
  // Waits for the mutex at most `timeoutMs`; true when it is held then.
  bool Acquire(uint32_t timeoutMs);
  // Keeps the mutex until the process ends.
  void KeepUntilExit();

 private:
  HANDLE mutex_ = nullptr;
  bool held_ = false;
};

// Whether a replacement script holds its lock file open (an update is running).
bool IsScriptLockHeld(const std::u16string& lockPath);
// Waits at most `timeoutMs` for the script to open its lock file.
void WaitForScriptLock(const std::u16string& lockPath, uint32_t timeoutMs);
// Creates `path` exclusively and opens it undeletable: kept open until the process ends, it lets
// the script wait for the program's end by deleting it. An invalid handle when it cannot be
// created.
UniqueHandle CreateProgramLock(const std::u16string& path);

}  // namespace nomiku

#endif  // NOMIKU_UPDATE_UPDATE_GUARD_H_

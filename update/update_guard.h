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

// The marker of a running replacement script: a small file naming the process of the command
// interpreter that runs it. The program writes it when it has started the script; the script
// removes it when it has replaced the files, before it starts the program again.
bool WriteScriptMarker(const std::u16string& markerPath, uint32_t processId);
// Whether the marker names a command interpreter that is still running (an update of this
// installation is in progress). A marker left by a script that no longer runs is removed.
bool IsUpdateScriptRunning(const std::u16string& markerPath);
// Creates `path` exclusively and opens it undeletable: kept open until the process ends, it lets
// the script wait for the program's end by deleting it. An invalid handle when it cannot be
// created.
UniqueHandle CreateProgramLock(const std::u16string& path);

}  // namespace nomiku

#endif  // NOMIKU_UPDATE_UPDATE_GUARD_H_

// One update per installation at a time: a named mutex per program path, and the lock files by
// which the program and its replacement script see each other.
#ifndef NOMIKU_UPDATE_UPDATE_GUARD_H_
#define NOMIKU_UPDATE_UPDATE_GUARD_H_

#include <cstdint>
#include <string>

#include "common/rtl/unique_handle.h"

namespace nomiku {

// The name of the mutex of the installation whose upper-cased program path is `programKey`.
std::u16string InstallationMutexName(const std::u16string& programKey);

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

// The marker of a replacement script: a small file naming the process of the command
// interpreter that runs it, by its number and creation time. The program writes it when it has
// started the script; the script appends "done" to it when it has replaced the files, just
// before it starts the program again, so that its last-write time tells when the update ended.
// `restarterId` is the user's own script that starts the program again after an elevated one
// (0: none).
bool WriteScriptMarker(const std::u16string& markerPath, uint32_t processId,
                       uint64_t processCreated, uint32_t restarterId = 0);
// Whether a start of the program whose process was created at `created` (a file time) was made
// while an update of this installation was under way (JudgeScriptMarker). A marker that counts
// for nothing is removed.
bool StartedDuringUpdate(const std::u16string& markerPath, uint64_t created);
// The creation time of this process, or of `process`, as a file time; 0 when it cannot be read.
uint64_t ThisProcessCreationTime();
uint64_t ProcessCreationTime(HANDLE process);
// Creates `path` exclusively and opens it undeletable: kept open until the process ends, it lets
// the script wait for the program's end by deleting it. An invalid handle when it cannot be
// created.
UniqueHandle CreateProgramLock(const std::u16string& path);

}  // namespace nomiku

#endif  // NOMIKU_UPDATE_UPDATE_GUARD_H_

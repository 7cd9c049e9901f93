// Starting processes and finding programs on the search path.
#ifndef NOMIKU_COMMON_RTL_PROCESS_LAUNCH_H_
#define NOMIKU_COMMON_RTL_PROCESS_LAUNCH_H_

#include <cstdint>
#include <string>

#include "common/rtl/unique_handle.h"

namespace nomiku {

// The exit code the platform reports for a process that is still running.
inline constexpr int kStillActiveExitCode = 259;

// Starts `commandLine`; same result as RunProcess.
int RunCommand(const std::u16string& commandLine, bool wait, int showWindow,
               const std::u16string& currentDirectory);
// Starts `commandLine` (its first token names the program) with the start-up show state
// `showWindow`, in `currentDirectory` (the caller's when empty). -1 when the process cannot be
// created; otherwise its exit code at the end of the call (259 while it still runs).
int RunProcess(const std::u16string& commandLine, int showWindow, bool wait,
               const std::u16string& currentDirectory);
// Starts `commandLine` (its first token names the program) with the start-up show state
// `showWindow`, in `currentDirectory` (the caller's when empty), and does not wait for it. The
// process's handle, and its number in `processId`; an empty handle when it cannot be created.
UniqueHandle StartProcess(const std::u16string& commandLine, int showWindow,
                          const std::u16string& currentDirectory, uint32_t* processId);
// Full path under which the default search path finds `fileName` (the current folder searched
// after the system folders from then on), or "".
std::u16string FindOnSearchPath(const std::u16string& fileName);

}  // namespace nomiku

#endif  // NOMIKU_COMMON_RTL_PROCESS_LAUNCH_H_

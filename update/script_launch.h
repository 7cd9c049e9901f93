// Starting the replacement script: hidden by the command interpreter, or elevated after the
// user's consent.
#ifndef NOMIKU_UPDATE_SCRIPT_LAUNCH_H_
#define NOMIKU_UPDATE_SCRIPT_LAUNCH_H_

#include <cstdint>
#include <string>

namespace nomiku {

// The command interpreter that runs the script: its number (0 when it was not started) and
// creation time.
struct StartedScript {
  uint32_t id = 0;
  uint64_t created = 0;
};

// The system folder, where the interpreter starts.
std::u16string SystemFolder();
// Starts the script elevated after the question; `protectedScript` is where its copy goes.
StartedScript LaunchElevated(const std::u16string& scriptPath,
                             const std::u16string& protectedScript);
// Starts the script hidden in the system folder.
StartedScript LaunchDirectly(const std::u16string& scriptPath);

}  // namespace nomiku

#endif  // NOMIKU_UPDATE_SCRIPT_LAUNCH_H_

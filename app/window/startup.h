// Program start-up: binds the expression library, opens the settings, runs the main window.
#ifndef NOMIKU_APP_WINDOW_STARTUP_H_
#define NOMIKU_APP_WINDOW_STARTUP_H_

namespace nomiku {

inline constexpr int kExitNormal = 0;
inline constexpr int kExitUpdateStarted = 1;
inline constexpr int kExitLibraryMissing = 2;
// The settings could not be saved at close and the user cancelled the save.
inline constexpr int kExitSettingsNotSaved = 3;

// Runs the whole program and returns its exit code.
int RunNomiku();

}  // namespace nomiku

#endif  // NOMIKU_APP_WINDOW_STARTUP_H_

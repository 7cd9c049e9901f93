// The decisions of the update check that depend only on texts and time stamps.
#ifndef NOMIKU_UPDATE_UPDATE_DECISION_H_
#define NOMIKU_UPDATE_UPDATE_DECISION_H_

#include <cstdint>
#include <string>
#include <vector>

namespace nomiku {

// Packed-stamp margin by which a package file must be newer than the installed one.
inline constexpr int32_t kUpdateNewerMargin = 30;

// True when the first ":" of `path` is its second character (a drive-letter path).
bool IsDriveLetterPath(const std::u16string& path);
// Whether the package's library replaces the installed one. A package library without a stamp
// (0 or below) never does.
bool IsPackageLibraryNewer(int32_t packageStamp, int32_t installedStamp);
// Whether the package's program is newer than the running one.
bool IsPackageProgramNewer(int32_t packageStamp, int32_t installedStamp);
// Whether an installation lies in a folder that needs elevation to be replaced. All texts are
// upper-cased already: the program's folder (no trailing backslash), the installed library's
// path, the program-files folders (of both registry views) and the Windows folder. An empty
// folder never matches.
bool IsProtectedInstallation(const std::u16string& programFolder, const std::u16string& library,
                             const std::vector<std::u16string>& programFilesFolders,
                             const std::u16string& windowsFolder);

// How the update script is started.
enum class UpdateLaunch {
  kNone,      // it could not replace anything: no update
  kDirect,    // started as the user
  kElevated,  // started elevated after the question
};
// A program folder that the program cannot write to counts as protected: with user account
// control on the script is started elevated; with it off the update could not succeed.
UpdateLaunch ChooseUpdateLaunch(bool uacEnabled, bool protectedFolder, bool folderWritable);
// What an update attempt is about: the program (its upper-cased path), the package program and
// the stamps of the package's and the installed program and library, and of the package's
// manifest (-1: none). An attempt with the same record that is still found necessary did not
// take effect, or was refused, and is not made again.
std::u16string UpdateAttemptRecord(const std::u16string& programPath,
                                   const std::u16string& packageProgram,
                                   int32_t packageProgramStamp, int32_t packageLibraryStamp,
                                   int32_t installedProgramStamp, int32_t installedLibraryStamp,
                                   int32_t manifestStamp);
// 8 hexadecimal digits of a hash of an upper-cased program path.
std::u16string PathHashText(const std::u16string& programPath);
// The name (no folder, no extension) that the update's records and markers of the program with
// the upper-cased path `programPath` share: "$$updateAttempt", 8 hexadecimal digits of a hash of
// the path.
std::u16string UpdateAttemptBaseName(const std::u16string& programPath);
// The file name (no folder) of the record of the program's last attempt: its base name, ".txt".
std::u16string UpdateAttemptFileName(const std::u16string& programPath);
// What the marker of a replacement script says (see update_guard.h).
struct ScriptMarkerFacts {
  uint32_t processId = 0;       // the command interpreter that runs the script
  uint64_t processCreated = 0;  // its creation time (a file time)
  bool ended = false;           // the script has appended its end mark
  uint64_t endWritten = 0;      // the marker's last-write time (a file time)
};
// What the system says now of the process the marker names.
struct ScriptProcessFacts {
  bool running = false;
  uint64_t created = 0;        // its creation time (a file time)
  bool isInterpreter = false;  // its image is the system's command interpreter
};
enum class MarkerVerdict {
  kNoUpdate,  // no update of the installation is under way
  kUnderWay,  // the start was made during the update: it ends quietly
  kStale,     // the marker counts for nothing (and is removed)
};
// Whether a start of the program created at `startCreated` (a file time; the clock reads `now`)
// was made during the update the marker describes: only while the very script it names runs
// (the same process number, creation time and image: a number taken by another process since
// does not count), or, once the script has marked its end, when the start was made before that
// end or just after it, except the program the script started again. An end mark dated in the
// future (the clock was set back) counts for nothing.
MarkerVerdict JudgeScriptMarker(const ScriptMarkerFacts& marker, const ScriptProcessFacts& process,
                                uint64_t startCreated, uint64_t now, bool startedByScript);

// What the start after a failed update tells the user (Japanese): the program's file name and
// why it could not be installed: "wait", "write", "verify", "replace" (as the script records
// them),
// "path-too-long", "temp-folder-percent" (decided before anything is copied).
std::u16string UpdateFailureText(const std::u16string& programFileName, const std::string& reason);

// The question asked before an elevated update.
std::u16string UpdateConfirmationText(const std::u16string& programFileName);

}  // namespace nomiku

#endif  // NOMIKU_UPDATE_UPDATE_DECISION_H_

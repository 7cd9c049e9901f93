// The command script that replaces the program's files after the program has ended.
#ifndef NOMIKU_UPDATE_UPDATE_SCRIPT_H_
#define NOMIKU_UPDATE_UPDATE_SCRIPT_H_

#include <cstdint>
#include <string>
#include <vector>

namespace nomiku {

// How long the script waits, second by second, for the program's end before it gives up and
// replaces nothing.
inline constexpr int kScriptWaitSeconds = 60;

// The longest path the script's commands can use (the system's MAX_PATH, less its NUL); a
// script that would name a longer file (a new copy or backup beside a target, a staged file)
// is not written.
inline constexpr size_t kMaxScriptPathLength = 259;

// What the update check decided.
struct UpdateScriptInputs {
  std::u16string programPath;       // the running program
  std::u16string packageProgram;    // the package's program file (".ex$" or ".exe")
  bool libraryNewer = false;        // the package's library replaces the installed one
  std::u16string installedLibrary;  // the library the program loaded, or ""
  bool restartAfter = false;        // start the program again at the end
  bool copyDocuments = false;       // consider the ".chm", ".txt" and ".pdf" companions
  // Folder (with trailing "\") holding copies of the package files under their own names; the
  // script copies from there and removes it at its end.
  std::u16string stagingFolder;
  std::u16string systemFolder;  // the system folder (no trailing "\"), where the tools are
  // A file the program holds open, undeletable, until it ends: the script waits for its end by
  // deleting it.
  std::u16string programLock;
  // The file naming the script's process while it replaces files (another start of the
  // program sees an update running); the script appends its end mark before the restart.
  std::u16string scriptMarker;
  // Random hexadecimal digits (eight, upper-case) for the names of the new files and of the
  // backups beside the installed ones.
  std::u16string uniqueTag;
  std::u16string currentFolder;  // the program's current folder, restored for the restart
  // The program's command line after the program's own name, as the system gave it.
  std::u16string parameterText;
  // A file the script writes when the update failed, with the reason ("wait", "write" or
  // "replace"), for the next start to tell the user; none when empty.
  std::u16string failureRecord;
  // When not empty, the script ends by creating this file instead of starting the program
  // again: an elevated script leaves the restart to a script of the user's own
  // (BuildRestartLines), so that the program runs with the user's rights again.
  std::u16string restartFlag;
  // The installation's uninstall entry (a key below HKLM, 32-bit view) and the version to show
  // there after the update; no entry when the key is empty.
  std::u16string uninstallKey;
  std::u16string displayVersion;
};

// A stamp probe's answer when the share did not answer in time (the timed probes' pending value,
// which this portable part cannot include).
inline constexpr int32_t kStampNotAnswered = -10;

// The system's answers the script text depends on.
class UpdateScriptProbes {
 public:
  virtual ~UpdateScriptProbes() = default;
  virtual bool IsJapaneseUserLocale() const = 0;
  virtual bool IsSourceNewer(const std::u16string& source, const std::u16string& dest) const = 0;
  virtual bool FileExists(const std::u16string& path) const = 0;
  // The packed stamp of a file (-1 when it has none), or `kStampNotAnswered` when the probe
  // had no answer within `timeoutMs`.
  virtual int32_t FileStamp(const std::u16string& path, uint32_t timeoutMs) const = 0;
};

// One change the script makes to the installation, in script order.
struct UpdateStep {
  enum Kind { kCopy, kDelete };
  Kind kind = kCopy;
  std::u16string source;      // kCopy: the package file
  std::u16string target;      // the installed file
  bool targetExists = false;  // kCopy: there is an installed file to replace
};

// The changes to make; the first is always the copy of the package program. Empty when a probe
// that decides which package file is used had no answer in time: no update this start.
std::vector<UpdateStep> PlanUpdateSteps(const UpdateScriptInputs& inputs,
                                        const UpdateScriptProbes& probes);

// Every file an update of the installation can replace (the script's copy targets): the
// program, its companions (the ".jpn", ".chm", ".txt" and ".pdf" files and the tool) and the
// library.
std::vector<std::u16string> ReplaceableFiles(const std::u16string& programPath,
                                             const std::u16string& installedLibrary);
// Whether `fileName` (no folder) is the name of a copy that a script makes beside the file named
// `targetName` (no folder): the new copy before it replaces the file, or the backup of the old
// file: the target's name (letters A to Z in either case), ".$$new" or ".$$old" and eight
// upper-case hexadecimal digits.
bool IsLeftoverCopyName(const std::u16string& fileName, const std::u16string& targetName);

// The name (no folder) of the copy of an elevated script beside the program: "$$update", eight
// upper-case hexadecimal digits (the script's unique tag), ".bat".
std::u16string ProtectedScriptName(const std::u16string& uniqueTag);
// Whether `fileName` is such a name.
bool IsProtectedScriptName(const std::u16string& fileName);

// A path as one argument in a line of a script file: always enclosed in double quotes (inside
// them every character a Windows path may hold is literal), "%" written as "%%".
std::u16string ScriptPathArgument(const std::u16string& path);
// A program's command-line text (after its name) as the rest of a script line that passes it on
// unchanged: "%" written as "%%", and outside double quotes the interpreter's operators escaped
// with "^". False when the text holds a line break, which would end the line.
bool ScriptParameterText(const std::u16string& text, std::u16string* line);

// The text of a command line after the program's own name (the first token: up to its closing
// double quote when it starts with one, else up to the first blank or tab), unchanged.
std::u16string CommandLineParameterText(const std::u16string& commandLine);

// Whether every file the script's commands name (the new copies and backups beside the targets
// among them) fits in `kMaxScriptPathLength`.
bool ScriptPathsFit(const UpdateScriptInputs& inputs, const std::vector<UpdateStep>& steps);
// The script's lines, in order, for the given steps; empty when a path or the parameters cannot
// be written safely (a line break, a double quote in a path) or a path is too long for the
// script's commands.
std::vector<std::u16string> BuildUpdateScriptLines(const UpdateScriptInputs& inputs,
                                                   const std::vector<UpdateStep>& steps);
// How long the user's restart script waits for the elevated script's end at most, in seconds
// (the elevated script waits for the program, copies, checks and replaces within far less).
inline constexpr int kRestartWaitSeconds = 600;
// The lines of the user's own restart script beside an elevated update: it waits until the
// elevated script has created `inputs.restartFlag` (or until its limit), removes it, starts
// the program again (as BuildUpdateScriptLines would) and deletes itself. Empty when the parameters
// or a path cannot be written safely.
std::vector<std::u16string> BuildRestartLines(const UpdateScriptInputs& inputs);

// The lines joined, each one (the last included) ended by CR LF.
std::u16string JoinScriptLines(const std::vector<std::u16string>& lines);

}  // namespace nomiku

#endif  // NOMIKU_UPDATE_UPDATE_SCRIPT_H_

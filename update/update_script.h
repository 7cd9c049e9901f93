// The command script that replaces the program's files after the program has ended.
#ifndef NOMIKU_UPDATE_UPDATE_SCRIPT_H_
#define NOMIKU_UPDATE_UPDATE_SCRIPT_H_

#include <cstdint>
#include <string>
#include <vector>

namespace nomiku {

// How long the script waits, second by second, for the program file to become deletable before
// it gives up and replaces nothing.
inline constexpr int kScriptWaitSeconds = 60;

// What the update check decided.
struct UpdateScriptInputs {
  std::u16string programPath;       // the running program
  std::u16string packageProgram;    // the package's program file (".ex$" or ".exe")
  bool libraryNewer = false;        // the package's library replaces the installed one
  std::u16string installedLibrary;  // the library the program loaded, or ""
  bool restartAfter = false;        // start the program again at the end
  bool copyDocuments = false;       // consider the ".chm", ".txt" and ".pdf" companions
  // Folder (with trailing "\") holding copies of the package files under their own names; the
  // script copies from there and removes it at its end. Empty: copy straight from the package.
  std::u16string stagingFolder;
};

// The system's answers the script text depends on.
class UpdateScriptProbes {
 public:
  virtual ~UpdateScriptProbes() = default;
  virtual bool IsJapaneseUserLocale() const = 0;
  virtual bool IsSourceNewer(const std::u16string& source, const std::u16string& dest) const = 0;
  virtual bool FileExists(const std::u16string& path) const = 0;
  virtual int32_t FileAgeWithTimeout(const std::u16string& path, uint32_t timeoutMs) const = 0;
  // The running program's command-line parameters, without the program itself.
  virtual std::vector<std::u16string> CommandLineParameters() const = 0;
};

// One change the script makes to the installation, in script order.
struct UpdateStep {
  enum Kind { kCopy, kDelete };
  Kind kind = kCopy;
  std::u16string source;  // kCopy: the package file
  std::u16string target;  // the installed file
};

// The changes to make; the first is always the copy of the package program.
std::vector<UpdateStep> PlanUpdateSteps(const UpdateScriptInputs& inputs,
                                        const UpdateScriptProbes& probes);

// A text as one argument of a command line that the command interpreter reads: enclosed in
// double quotes (inner double quotes doubled) when it holds a blank, tab, line feed, double
// quote, a separator ("," ";" "=") or a character with a meaning of its own ("<" ">" "|" "@"
// "&" "^" "(" ")" "%" "!"). Other texts are quoted only where QuoteIfNeeded quotes them.
std::u16string InterpreterArgument(const std::u16string& text);
// InterpreterArgument for a line of a script file, where "%" is written as "%%".
std::u16string ScriptPathArgument(const std::u16string& path);

// The script's lines, in order, for the given steps and command-line parameters.
std::vector<std::u16string> BuildUpdateScriptLines(const UpdateScriptInputs& inputs,
                                                   const std::vector<UpdateStep>& steps,
                                                   const std::vector<std::u16string>& parameters);
// The same for the steps and parameters that `probes` give.
std::vector<std::u16string> BuildUpdateScriptLines(const UpdateScriptInputs& inputs,
                                                   const UpdateScriptProbes& probes);
// The lines joined, each one (the last included) ended by CR LF.
std::u16string JoinScriptLines(const std::vector<std::u16string>& lines);

}  // namespace nomiku

#endif  // NOMIKU_UPDATE_UPDATE_SCRIPT_H_

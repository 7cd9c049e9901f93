// The command script that replaces the program's files after the program has ended.
#ifndef NOMIKU_UPDATE_UPDATE_SCRIPT_H_
#define NOMIKU_UPDATE_UPDATE_SCRIPT_H_

#include <cstdint>
#include <string>
#include <vector>

namespace nomiku {

// What the update check decided.
struct UpdateScriptInputs {
  std::u16string programPath;       // the running program
  std::u16string packageProgram;    // the package's program file (".ex$" or ".exe")
  bool libraryNewer = false;        // the package's library replaces the installed one
  std::u16string installedLibrary;  // where the search found the library, or ""
  bool restartAfter = false;        // start the program again at the end
  bool copyDocuments = false;       // consider the ".chm", ".txt" and ".pdf" companions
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

// A path (or parameter) as one argument of a script line. A path holding a character the command interpreter
// treats specially ("%", "&", "^", "(", ")", "!") is enclosed in double quotes with "%" doubled;
// any other path is quoted only when it holds a blank, tab, line feed or double quote.
std::u16string ScriptPathArgument(const std::u16string& path);

// The script's lines, in order.
std::vector<std::u16string> BuildUpdateScriptLines(const UpdateScriptInputs& inputs,
                                                   const UpdateScriptProbes& probes);
// The lines joined, each one (the last included) ended by CR LF.
std::u16string JoinScriptLines(const std::vector<std::u16string>& lines);

}  // namespace nomiku

#endif  // NOMIKU_UPDATE_UPDATE_SCRIPT_H_

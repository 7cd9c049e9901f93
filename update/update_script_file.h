// Writing the replacement script to disk.
#ifndef NOMIKU_UPDATE_UPDATE_SCRIPT_FILE_H_
#define NOMIKU_UPDATE_UPDATE_SCRIPT_FILE_H_

#include <string>
#include <vector>

namespace nomiku {

// Writes the script text in the system's ANSI code page (no byte-order mark, CR LF line ends),
// creating or replacing the file. Throws std::runtime_error when the file cannot be written.
void SaveScriptFile(const std::u16string& scriptPath, const std::vector<std::u16string>& lines);

// Decides the script's lines from the files it finds and writes them to `scriptPath`.
void WriteUpdateScript(const std::u16string& scriptPath, const std::u16string& programPath,
                       const std::u16string& packageProgram, bool libraryNewer,
                       const std::u16string& installedLibrary, bool restartAfter,
                       bool copyDocuments);

}  // namespace nomiku

#endif  // NOMIKU_UPDATE_UPDATE_SCRIPT_FILE_H_

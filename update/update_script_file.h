// The running system's answers for the replacement script, and writing the script to disk.
#ifndef NOMIKU_UPDATE_UPDATE_SCRIPT_FILE_H_
#define NOMIKU_UPDATE_UPDATE_SCRIPT_FILE_H_

#include <string>
#include <vector>

#include "update/update_script.h"

namespace nomiku {

// The answers of the running system (locale, file stamps).
const UpdateScriptProbes& SystemScriptProbes();

// The script's lines as the command interpreter reads them: in the console code page, no
// byte-order mark, CR LF line ends. False when a line cannot be written exactly in that code page
// (a path outside it would name another file).
bool ScriptFileBytes(const std::vector<std::u16string>& lines, std::string* bytes);
// Writes `bytes` as a new script file; false when a file of that name exists or the file cannot
// be written (a partly written file is removed).
bool SaveNewScriptBytes(const std::u16string& scriptPath, const std::string& bytes);

// Removes the new copies and backups that a stopped script left beside `files` (names as
// IsLeftoverCopyName accepts them, nothing else).
void RemoveLeftoverCopies(const std::vector<std::u16string>& files);
// Removes the copies of elevated scripts (IsProtectedScriptName) that stopped scripts left in
// `folder` (with a trailing "\").
void RemoveLeftoverScripts(const std::u16string& folder);

}  // namespace nomiku

#endif  // NOMIKU_UPDATE_UPDATE_SCRIPT_FILE_H_

// Loading a library by its file name.
#ifndef NOMIKU_COMMON_RTL_LIBRARY_LOADING_H_
#define NOMIKU_COMMON_RTL_LIBRARY_LOADING_H_

#include <windows.h>

#include <string>

namespace nomiku {

// The full file name of a loaded module (null: the program's own file), however long; "" when
// the system gives none.
std::u16string ModuleFileName(HMODULE module);
// Takes the current folder out of the search order of libraries loaded by a bare name, for the
// rest of the process; the program's folder, the system folders and the search path stay.
void ExcludeCurrentFolderFromLibrarySearch();
// Loads the library named exactly as passed (a bare name follows the standard search order,
// which starts with the program's folder). Null when it cannot be loaded; the caller frees it.
HMODULE LoadLibraryByName(const std::u16string& fileName);
// Loads the library `fileName` (a bare name) from the program's folder when it is there, by its
// full path (a folder name holding ";" cannot take part in a search path); otherwise by the bare
// name through the standard search order. Null when it cannot be loaded.
HMODULE LoadProgramLibrary(const std::u16string& fileName);
// The full file name of the loaded library `fileName` (a bare name), or "" when no library of
// that name is loaded.
std::u16string LoadedLibraryPath(const std::u16string& fileName);

}  // namespace nomiku

#endif  // NOMIKU_COMMON_RTL_LIBRARY_LOADING_H_

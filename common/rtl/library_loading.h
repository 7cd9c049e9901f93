// Loading a library by its file name.
#ifndef NOMIKU_COMMON_RTL_LIBRARY_LOADING_H_
#define NOMIKU_COMMON_RTL_LIBRARY_LOADING_H_

#include <windows.h>

#include <string>

namespace nomiku {

// Loads the library named exactly as passed (a bare name follows the standard search order,
// which starts with the program's folder). Null when it cannot be loaded; the caller frees it.
HMODULE LoadLibraryByName(const std::u16string& fileName);

}  // namespace nomiku

#endif  // NOMIKU_COMMON_RTL_LIBRARY_LOADING_H_

// The upper case of a path, by the system's rule, for comparing paths as Windows does.
#ifndef NOMIKU_COMMON_RTL_PATH_UPPER_CASE_H_
#define NOMIKU_COMMON_RTL_PATH_UPPER_CASE_H_

#include <string>

namespace nomiku {

// `text` with every letter in upper case (CharUpperBuffW).
std::u16string UpperCase(std::u16string text);

}  // namespace nomiku

#endif  // NOMIKU_COMMON_RTL_PATH_UPPER_CASE_H_

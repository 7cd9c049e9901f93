// The version of the running operating system.
#ifndef NOMIKU_COMMON_RTL_WINDOWS_VERSION_H_
#define NOMIKU_COMMON_RTL_WINDOWS_VERSION_H_

namespace nomiku {

// Major version number of the operating system (6 for Vista and later versions).
unsigned WindowsMajorVersion();

}  // namespace nomiku

#endif  // NOMIKU_COMMON_RTL_WINDOWS_VERSION_H_

// Copying a file from a share on a worker thread with a time limit.
#ifndef NOMIKU_COMMON_RTL_TIMED_FILE_COPY_H_
#define NOMIKU_COMMON_RTL_TIMED_FILE_COPY_H_

#include <cstdint>
#include <string>

namespace nomiku {

// Copies `source` over `dest` (keeping its last-write time) on a worker thread and checks that
// the copy has the size of its source. False when the copy fails, differs in size or has not
// finished within `timeoutMs`; a worker still blocked then is left to end on its own.
bool CopyFileWithTimeout(const std::u16string& source, const std::u16string& dest,
                         uint32_t timeoutMs);

}  // namespace nomiku

#endif  // NOMIKU_COMMON_RTL_TIMED_FILE_COPY_H_

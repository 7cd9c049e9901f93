// A whole-file write under the file's update lock, for files that several windows write.
#include "common/settings/platform_file.h"

namespace nomiku::platform_file {

FileError WriteWholeFileLocked(const std::u16string& path, std::string_view bytes,
                               unsigned wait_ms) {
  FileError error;
  const std::unique_ptr<FileUpdateLock> lock = FileUpdateLock::Acquire(path, wait_ms, &error);
  if (!lock) return error;
  return ReplaceWithContents(path, bytes);
}

}  // namespace nomiku::platform_file

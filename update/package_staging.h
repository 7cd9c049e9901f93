// Copying the package's files into a folder of the program's own before the program ends.
#ifndef NOMIKU_UPDATE_PACKAGE_STAGING_H_
#define NOMIKU_UPDATE_PACKAGE_STAGING_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace nomiku {

// The window shown while a staging takes long, for tests and tools that look for it.
inline constexpr wchar_t kStagingWindowClassName[] = L"NomikuUpdateStaging";

enum class StagingResult {
  kStaged,     // every file copied whole
  kFailed,     // a file could not be read or written
  kStalled,    // the copies did not end within the time limit
  kCancelled,  // the user chose to start without the update
};

struct StagingJob;

// A folder "$$update<tick><random>" in the temporary folder, created exclusively; removed with
// what was copied into it unless the replacement script takes it over.
class StagingFolder {
 public:
  StagingFolder();
  StagingFolder(const StagingFolder&) = delete;
  StagingFolder& operator=(const StagingFolder&) = delete;
  ~StagingFolder();

  bool Created() const { return !folder_.empty(); }
  const std::u16string& Path() const { return folder_; }  // with trailing "\"

  // Copies each of `sources` into the folder under its own file name, all of them within
  // `timeoutMs`. When the copies take longer than `windowDelayMs`, a small window offers
  // Cancel, which ends the staging at once.
  StagingResult Fill(const std::vector<std::u16string>& sources, uint32_t timeoutMs,
                     uint32_t windowDelayMs);
  // The started script removes the folder itself.
  void HandOver() { handedOver_ = true; }

 private:
  std::u16string folder_;
  std::shared_ptr<StagingJob> job_;
  bool handedOver_ = false;
};

}  // namespace nomiku

#endif  // NOMIKU_UPDATE_PACKAGE_STAGING_H_

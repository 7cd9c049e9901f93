// File tests on a worker thread with a time limit, so that an unresponsive file server holds
// the caller up for no longer than the limit.
#ifndef NOMIKU_COMMON_RTL_TIMED_FILE_PROBE_H_
#define NOMIKU_COMMON_RTL_TIMED_FILE_PROBE_H_

#include <cstdint>
#include <memory>
#include <string>

namespace nomiku {

// The test a worker performs.
enum ProbeMode : int32_t {
  ProbeFileAge = 0,          // packed stamp of a file, -1 when it has none
  ProbeFileExists = 1,       // 1 when a file exists, else 0
  ProbeDirectoryExists = 2,  // 1 when a folder exists, else 0
};

// A worker's result until its test has finished; as a probe's result: no answer in time.
inline constexpr int32_t kProbePending = -10;

// Packed local last-write stamp of a file; -1 when it has none (missing, or a folder).
int32_t FileAgeNow(const std::u16string& path);

// One probe on a worker thread of lower priority. The worker keeps its own copy of everything it
// uses, so it may be abandoned while its file-system call is still blocked; it then releases
// itself when that call returns.
class TFileAgeThread {
 public:
  // Creates the worker suspended.
  TFileAgeThread(const std::u16string& path, int32_t mode);
  TFileAgeThread(const TFileAgeThread&) = delete;
  TFileAgeThread& operator=(const TFileAgeThread&) = delete;
  // Waits for a started worker to end unless it was abandoned.
  ~TFileAgeThread();

  bool Created() const;
  void Start();
  void Terminate();
  // The result so far (kProbePending until the test has finished).
  int32_t Result() const;
  // Waits until the worker has ended.
  void WaitFor();
  // Lets the worker run on and release itself; this object no longer refers to it.
  void Abandon();

 private:
  struct Shared;
  static unsigned long __stdcall Run(void* parameter);

  std::shared_ptr<Shared> shared_;
  void* handle_ = nullptr;
};

// Runs one ProbeMode test; kProbePending when no answer came within `timeoutMs`.
int32_t RunTimedFileProbe(const std::u16string& path, uint32_t timeoutMs, int32_t mode);
// The packed stamp of the file, or -1 when it has none or no answer came in time.
int32_t FileAgeWithTimeout(const std::u16string& path, uint32_t timeoutMs);
// Whether `dest` should be replaced by `source`: the source's stamp (read within 3000 ms) is at
// least 15 packed units above the destination's, or the destination has no stamp.
bool IsSourceNewer(const std::u16string& source, const std::u16string& dest);

}  // namespace nomiku

#endif  // NOMIKU_COMMON_RTL_TIMED_FILE_PROBE_H_

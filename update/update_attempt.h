// The record of this installation's last update attempt: which files it was on, and why it was
// not made (or "started"). An attempt on the same files is not tried again.
#ifndef NOMIKU_UPDATE_UPDATE_ATTEMPT_H_
#define NOMIKU_UPDATE_UPDATE_ATTEMPT_H_

#include <string>

#include "update/package_check.h"

namespace nomiku {

class UpdateAttempt {
 public:
  // `path` is the record's file, `record` the text that names the attempt's files, and
  // `programFileName` the program's name as the user is told it.
  UpdateAttempt(std::u16string path, std::string record, std::u16string programFileName);

  // Whether the last attempt was on the same files: it did not take effect (the wait ran out, a
  // copy failed) or was refused, and the program then starts normally instead of trying again.
  bool RepeatsLast() const;
  // Keeps the attempt with the reason it was not made (or "started").
  void Record(const char* reason) const;
  // An update that could never be installed: recorded, and the user is told once.
  void RefuseAndTell(const char* reason) const;
  // Removes the record (the script was not started after all).
  void Forget() const;

 private:
  std::u16string path_;
  std::string record_;
  std::u16string programFileName_;
};

// Tells the user that the update of `programFileName` failed, and why (`reason` as the attempt
// record or the script keeps it).
void TellUpdateFailure(const std::u16string& programFileName, const std::string& reason);

// Why an update was not made, as the attempt record keeps it.
const char* VerdictReason(PackageVerdict verdict);

}  // namespace nomiku

#endif  // NOMIKU_UPDATE_UPDATE_ATTEMPT_H_

#include "update/update_attempt.h"

#include <windows.h>

#include <utility>

#include "common/settings/platform_file.h"
#include "common/text/wide_text.h"
#include "common/vcl/timed_message_dialog.h"
#include "update/update_decision.h"

namespace nomiku {

UpdateAttempt::UpdateAttempt(std::u16string path, std::string record,
                             std::u16string programFileName)
    : path_(std::move(path)),
      record_(std::move(record)),
      programFileName_(std::move(programFileName)) {}

bool UpdateAttempt::RepeatsLast() const {
  std::string lastAttempt;
  return platform_file::ReadWholeFile(path_, &lastAttempt) == platform_file::ReadStatus::kOk &&
         lastAttempt.compare(0, record_.size(), record_) == 0;
}

void UpdateAttempt::Record(const char* reason) const {
  platform_file::ReplaceWithContents(path_, record_ + "reason " + reason + "\n");
}

void UpdateAttempt::RefuseAndTell(const char* reason) const {
  Record(reason);
  TellUpdateFailure(programFileName_, reason);
}

void UpdateAttempt::Forget() const { ::DeleteFileW(WidePtr(path_)); }

void TellUpdateFailure(const std::u16string& programFileName, const std::string& reason) {
  TimedMessageDlg(UpdateFailureText(programFileName, reason), mtWarning, MsgDlgButtons({mbOK}),
                  nullptr, 0);
}

const char* VerdictReason(PackageVerdict verdict) {
  switch (verdict) {
    case PackageVerdict::kInstall:
      return "install";
    case PackageVerdict::kNoManifest:
      return "no-manifest";
    case PackageVerdict::kBadSignature:
      return "bad-signature";
    case PackageVerdict::kNotWholeImage:
      return "not-whole-image";
    case PackageVerdict::kWrongMachine:
      return "wrong-machine";
    case PackageVerdict::kNoEvalExport:
      return "no-eval-export";
    case PackageVerdict::kVersionMismatch:
      return "version-mismatch";
    case PackageVerdict::kManifestMismatch:
      return "manifest-mismatch";
    case PackageVerdict::kDowngrade:
      return "downgrade";
    case PackageVerdict::kNothingChanges:
      return "nothing-changes";
  }
  return "refused";
}

}  // namespace nomiku

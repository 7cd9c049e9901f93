#include "update/update_check.h"

#include <windows.h>

#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "common/rtl/environment_folders.h"
#include "common/rtl/file_system_queries.h"
#include "common/rtl/library_loading.h"
#include "common/rtl/path_text.h"
#include "common/rtl/path_upper_case.h"
#include "common/rtl/process_launch.h"
#include "common/rtl/settings_file_path.h"
#include "common/rtl/system_random.h"
#include "common/rtl/timed_file_probe.h"
#include "common/rtl/uac_check.h"
#include "common/rtl/unique_handle.h"
#include "common/text/hex_text.h"
#include "common/text/trim_text.h"
#include "common/text/wide_text.h"
#include "update/file_byte_source.h"
#include "update/installation_registry.h"
#include "update/package_check.h"
#include "update/package_image.h"
#include "update/package_staging.h"
#include "update/script_launch.h"
#include "update/staged_package_check.h"
#include "update/update_attempt.h"
#include "update/update_decision.h"
#include "update/update_guard.h"
#include "update/update_script.h"
#include "update/update_script_file.h"
#include "update/update_site.h"
#include "update/update_source.h"

namespace nomiku {
namespace {

constexpr uint32_t kStampProbeTimeoutMs = 1000;
// Limit for copying the whole package into the staging folder, and the time after which the
// small window with its Cancel button appears.
constexpr uint32_t kStagingTimeoutMs = 30000;
constexpr uint32_t kStagingWindowDelayMs = 1000;
// How long a start waits for another start's update check of the same installation; a process
// that holds the mutex longer (a hung start, or another program) costs no more than this.
constexpr uint32_t kInstallationWaitMs = 5000;
constexpr int kScriptNameTries = 16;

// The folder of the machine's data shared by every user ("ProgramData"), with the maker's and
// the program's folders below it (made when missing), ending with "\"; the temporary folder when
// there is none.
std::u16string SharedUpdateFolder() {
  wchar_t buffer[MAX_PATH + 1] = {};
  const DWORD length = ::GetEnvironmentVariableW(L"ProgramData", buffer, MAX_PATH + 1);
  if (length == 0 || length > MAX_PATH) return GetTempFolder();
  std::u16string folder = IncludeTrailingBackslash(FromWide(buffer));
  for (const char16_t* part : {kMakerFolder, u"Nomiku\\"}) {
    folder += part;
    ::CreateDirectoryW(WidePtr(folder), nullptr);
  }
  return ::GetFileAttributesW(WidePtr(folder)) == INVALID_FILE_ATTRIBUTES ? GetTempFolder()
                                                                          : folder;
}

// "$$update", ten hexadecimal digits and ".bat" (MakeTempFileName).
constexpr size_t kScriptNameLength = 22;

// Tells the user once, at the start after it, that an update the user had agreed to failed,
// and why (the script left the reason in `record`).
void TellFailedUpdate(const std::u16string& record, const std::u16string& programFileName) {
  std::string reason;
  if (!ReadSmallFile(record, 64, &reason)) return;
  ::DeleteFileW(WidePtr(record));
  TellUpdateFailure(programFileName, std::string(TrimControlChars(reason)));
}

// Writes the script under a new name in the temporary folder, never into an existing file;
// "" when no name could be used.
std::u16string SaveNewScript(const std::string& bytes) {
  for (int i = 0; i < kScriptNameTries; ++i) {
    const std::u16string path = MakeTempFileName(u"$$update", u".bat");
    // The interpreter's command line would expand a "%" in the script's own path.
    if (path.find(u'%') != std::u16string::npos) return std::u16string();
    if (SaveNewScriptBytes(path, bytes)) return path;
  }
  return std::u16string();
}

// Probes a file's stamp: false on a time-out, which means no update this start.
bool ProbeStamp(const std::u16string& path, int32_t* stamp) {
  const int32_t result = SystemScriptProbes().FileStamp(path, kStampProbeTimeoutMs);
  if (result == kProbePending) return false;
  *stamp = result;
  return true;
}

std::u16string CurrentFolder() {
  wchar_t folder[MAX_PATH + 1] = {};
  const DWORD length = ::GetCurrentDirectoryW(MAX_PATH + 1, folder);
  return length == 0 || length > MAX_PATH ? std::u16string() : FromWide(folder);
}

// "a.b.c", as the installer shows the version.
std::u16string DisplayVersionText(const std::array<uint16_t, 4>& version) {
  const std::u16string text = VersionText(version);
  return text.substr(0, text.rfind(u'.'));
}

// The script's text as the command interpreter reads it; false when it cannot be written
// safely (a line break in a parameter) or exactly (ScriptFileBytes).
bool WriteScriptText(const UpdateScriptInputs& inputs, const std::vector<UpdateStep>& steps,
                     std::string* bytes) {
  const std::vector<std::u16string> lines = BuildUpdateScriptLines(inputs, steps);
  return !lines.empty() && ScriptFileBytes(lines, bytes);
}

// Only a local installation started from a drive letter that is not a mapped network drive is
// updated.
bool IsLocalInstallation(const std::u16string& exePath) {
  return IsDriveLetterPath(exePath) && GetNetworkDriveRemoteName(exePath[0]).empty();
}

// Where an installation keeps what its updates leave.
struct InstallationFiles {
  std::u16string exePath;
  std::u16string exeKey;         // the program path in upper case
  std::u16string attemptBase;    // the user's records, without their extension
  std::u16string attemptRecord;  // the record of the last attempt
  // The marker of a running script: the installation's, seen by every user who starts it.
  std::u16string scriptMarker;
};

InstallationFiles LocateInstallationFiles(const std::u16string& exePath) {
  InstallationFiles files;
  files.exePath = exePath;
  files.exeKey = UpperCase(exePath);
  files.attemptBase = GetTempFolder() + UpdateAttemptBaseName(files.exeKey);
  files.attemptRecord = GetTempFolder() + UpdateAttemptFileName(files.exeKey);
  files.scriptMarker = SharedUpdateFolder() + UpdateAttemptBaseName(files.exeKey) + u".run";
  return files;
}

// Tells of a failed last update and removes what a stopped script left. No script of this
// installation is replacing files now: new copies and backups left beside them by a stopped
// script are of no use (every file it replaced stayed whole). (Should one run unseen after all,
// its replacement finds a copy missing and puts the old files back.)
void ClearLastUpdate(const InstallationFiles& files) {
  TellFailedUpdate(files.attemptBase + u".failed", ExtractFileName(files.exePath));
  std::vector<std::u16string> leftovers =
      ReplaceableFiles(files.exePath, LoadedLibraryPath(kLibraryFileName));
  leftovers.push_back(ExtractFilePath(files.exePath) + kManifestFileName);
  RemoveLeftoverCopies(leftovers);
  RemoveLeftoverScripts(ExtractFilePath(files.exePath));
}

// The stamps of the package's files and of the installed ones.
struct PackageStamps {
  std::u16string package;    // the package folder, ending with "\"
  std::u16string serverExe;  // the package's program
  int32_t serverExeStamp = -1;
  int32_t serverDllStamp = -1;
  int32_t manifestStamp = -1;
  std::u16string localDll;  // the installed library: the one this program has loaded
  int32_t localDllStamp = -1;
  int32_t localExeStamp = -1;
  bool libraryNewer = false;
};

// Probes the package in `packageFolder` (below the update folder); false when it holds no
// program file, since there is nothing to install then. A probe without an answer in time means
// no update this start (false): it never chooses another package or file.
bool ProbePackage(const std::u16string& packageFolder, const std::u16string& exePath,
                  PackageStamps* stamps) {
  std::u16string package = IncludeTrailingBackslash(packageFolder);
  const int32_t x86 =
      RunTimedFileProbe(package + u"x86", kStampProbeTimeoutMs, ProbeDirectoryExists);
  if (x86 == kProbePending) return false;
  if (x86 == 1) package += u"x86\\";
  stamps->package = package;

  std::u16string serverExe = package + ChangeFileExt(ExtractFileName(exePath), u".ex$");
  if (!ProbeStamp(serverExe, &stamps->serverExeStamp)) return false;
  if (stamps->serverExeStamp < 0) {
    serverExe = ChangeFileExt(serverExe, u".exe");
    if (!ProbeStamp(serverExe, &stamps->serverExeStamp)) return false;
  }
  stamps->serverExe = serverExe;
  if (stamps->serverExeStamp < 0) return false;

  return ProbeStamp(package + kLibraryFileName, &stamps->serverDllStamp) &&
         ProbeStamp(package + kManifestFileName, &stamps->manifestStamp);
}

// Whether the package's program or library is newer than the installed one.
bool HoldsNewerFiles(const std::u16string& exePath, PackageStamps* stamps) {
  stamps->localDll = LoadedLibraryPath(kLibraryFileName);
  if (stamps->serverDllStamp > 0) {
    stamps->localDllStamp =
        stamps->localDll.empty() ? -1 : FileAgeWithTimeout(stamps->localDll, kStampProbeTimeoutMs);
    stamps->libraryNewer = IsPackageLibraryNewer(stamps->serverDllStamp, stamps->localDllStamp);
  }
  stamps->localExeStamp = FileAgeWithTimeout(exePath, kStampProbeTimeoutMs);
  return stamps->libraryNewer ||
         IsPackageProgramNewer(stamps->serverExeStamp, stamps->localExeStamp);
}

UpdateAttempt MakeAttempt(const InstallationFiles& files, const PackageStamps& stamps) {
  return UpdateAttempt(
      files.attemptRecord,
      ToUtf8(UpdateAttemptRecord(files.exeKey, stamps.serverExe, stamps.serverExeStamp,
                                 stamps.serverDllStamp, stamps.localExeStamp, stamps.localDllStamp,
                                 stamps.manifestStamp)),
      ExtractFileName(files.exePath));
}

// The interpreter would expand a "%" in the script's own path, and a path too long for its
// commands would make them fail: decided before anything is copied. Such an update could never
// be installed: the user is told once (the record keeps it from being tried again).
bool ScriptFolderFits(const std::u16string& tempFolder, const UpdateAttempt& attempt) {
  if (tempFolder.find(u'%') != std::u16string::npos) {
    attempt.RefuseAndTell("temp-folder-percent");
    return false;
  }
  if (tempFolder.size() + kScriptNameLength > kMaxScriptPathLength) {
    attempt.RefuseAndTell("path-too-long");
    return false;
  }
  return true;
}

// Only a release the site signed is installed: a package without its manifest is refused
// before anything is copied.
bool ReadSiteKey(const PackageStamps& stamps, const UpdateAttempt& attempt,
                 PublicKeyPoint* siteKey) {
  if (stamps.manifestStamp < 0 || !ParsePublicKeyPoint(BuiltInUpdateSource().publicKey, siteKey)) {
    attempt.Record(VerdictReason(PackageVerdict::kNoManifest));
    return false;
  }
  return true;
}

// How the script is started; kNone when it cannot be. The uninstall entry lies in the machine's
// part of the registry: writing it needs the rights a protected folder needs.
UpdateLaunch ChooseLaunch(const std::u16string& exePath, const std::u16string& localDll,
                          bool uninstallEntry) {
  const bool uacEnabled = IsUacEnabled();
  const UpdateLaunch launch = ChooseUpdateLaunch(
      uacEnabled, uacEnabled && (uninstallEntry || IsProtectedFolder(exePath, localDll)),
      CanWriteInFolder(ExtractFileDir(exePath)));
  // The elevated interpreter's command line names the program's folder, where a "%" would be
  // expanded.
  if (launch == UpdateLaunch::kElevated &&
      ExtractFilePath(exePath).find(u'%') != std::u16string::npos) {
    return UpdateLaunch::kNone;
  }
  return launch;
}

// Plans the script's steps and fills its inputs; false when there is nothing to do or the script
// cannot be written.
bool PlanScript(const InstallationFiles& files, const PackageStamps& stamps, UpdateLaunch launch,
                bool restartAfter, bool copyDocuments, UpdateScriptInputs* inputs,
                std::vector<UpdateStep>* steps) {
  inputs->programPath = files.exePath;
  inputs->packageProgram = stamps.serverExe;
  inputs->libraryNewer = stamps.libraryNewer;
  inputs->installedLibrary = stamps.localDll;
  inputs->restartAfter = restartAfter;
  inputs->copyDocuments = copyDocuments;
  *steps = PlanUpdateSteps(*inputs, SystemScriptProbes());
  if (steps->empty()) return false;
  uint32_t random = 0;
  if (!SystemRandom32(&random)) return false;
  inputs->systemFolder = SystemFolder();
  inputs->scriptMarker = files.scriptMarker;
  inputs->uniqueTag = HexText(random);
  inputs->currentFolder = CurrentFolder();
  inputs->parameterText = CommandLineParameterText(FromWide(::GetCommandLineW()));
  if (inputs->systemFolder.empty()) return false;
  // An elevated script does not start the program: a script of the user's own does, once the
  // elevated one has ended, so that the program runs with the user's rights and nothing
  // elevated stays behind.
  if (launch == UpdateLaunch::kElevated && restartAfter) {
    inputs->restartFlag = files.attemptBase + u".restart";
    ::DeleteFileW(WidePtr(inputs->restartFlag));
  }
  return true;
}

// The restarting script's text ("" when there is none); false when it cannot be written.
bool WriteRestartText(const UpdateScriptInputs& inputs, std::string* bytes) {
  return inputs.restartFlag.empty() || ScriptFileBytes(BuildRestartLines(inputs), bytes);
}

// Paths too long for the script's commands are known before the staging folder is made (its
// name, from MakeTempFileName, is as long as this one).
bool StagingPathsFit(const InstallationFiles& files, const std::u16string& tempFolder,
                     const std::vector<UpdateStep>& steps, const UpdateAttempt& attempt,
                     UpdateScriptInputs* inputs) {
  inputs->failureRecord = files.attemptBase + u".failed";
  inputs->stagingFolder = tempFolder + u"$$update0000000000\\";
  inputs->programLock = inputs->stagingFolder + u"program.lock";
  if (!ScriptPathsFit(*inputs, steps)) {
    attempt.RefuseAndTell("path-too-long");
    return false;
  }
  return true;
}

// Copies the package's files of the copy steps and its manifest into the staging folder.
bool StagePackage(const std::vector<UpdateStep>& steps, const std::u16string& package,
                  const UpdateAttempt& attempt, StagingFolder* staging) {
  std::vector<std::u16string> sources;
  for (const UpdateStep& step : steps) {
    if (step.kind == UpdateStep::kCopy) sources.push_back(step.source);
  }
  sources.push_back(package + kManifestFileName);
  switch (staging->Fill(sources, kStagingTimeoutMs, kStagingWindowDelayMs)) {
    case StagingResult::kStaged:
      return true;
    case StagingResult::kStalled:
      attempt.Record("stalled");
      return false;
    case StagingResult::kFailed:
    case StagingResult::kCancelled:
      return false;
  }
  return false;
}

// Saves and starts the script (and the restarting one), and hands the staging folder, the
// program lock and the installation's mutex over to them; false when it could not be started.
bool StartScripts(const InstallationFiles& files, const UpdateScriptInputs& inputs,
                  UpdateLaunch launch, const std::string& scriptBytes,
                  const std::string& restartBytes, const UpdateAttempt& attempt,
                  StagingFolder* staging, InstallationMutex* installation) {
  UniqueHandle programLock = CreateProgramLock(inputs.programLock);
  if (programLock.get() == INVALID_HANDLE_VALUE) return false;
  const std::u16string scriptPath = SaveNewScript(scriptBytes);
  if (scriptPath.empty()) return false;
  attempt.Record("started");
  const StartedScript script =
      launch == UpdateLaunch::kElevated
          ? LaunchElevated(scriptPath,
                           ExtractFilePath(files.exePath) + ProtectedScriptName(inputs.uniqueTag))
          : LaunchDirectly(scriptPath);
  if (script.id == 0) {
    ::DeleteFileW(WidePtr(scriptPath));
    attempt.Forget();
    return false;
  }
  StartedScript restarter;
  if (!inputs.restartFlag.empty()) {
    const std::u16string restartPath = SaveNewScript(restartBytes);
    if (!restartPath.empty()) restarter = LaunchDirectly(restartPath);
  }
  // Another start must see the update running before this one lets the installation go.
  WriteScriptMarker(files.scriptMarker, script.id, script.created, restarter.id);
  staging->HandOver();
  // Both end with the process: the script waits for the lock file to go.
  programLock.release();
  installation->KeepUntilExit();
  return true;
}

bool CheckAndStartUpdateUnguarded(const std::u16string& packageFolder, bool restartAfter,
                                  bool copyDocuments) {
  const std::u16string updateFolder = GetUpdateFolder();
  if (updateFolder.empty()) return false;
  const std::u16string exePath = GetProgramPath();
  if (!IsLocalInstallation(exePath)) return false;

  // One update of this installation at a time. A start made while an update is staged or
  // running ends quietly, also when that update has ended by the time it gets here; it is not
  // an attempt of its own.
  const InstallationFiles files = LocateInstallationFiles(exePath);
  InstallationMutex installation(files.exeKey);
  // Held longer than a start's check takes: by a start whose script now runs (this start then
  // ends quietly), or by anything else (this start goes on without updating).
  if (!installation.Acquire(kInstallationWaitMs)) {
    return StartedDuringUpdate(files.scriptMarker, ThisProcessCreationTime());
  }
  if (StartedDuringUpdate(files.scriptMarker, ThisProcessCreationTime())) return true;
  ClearLastUpdate(files);

  PackageStamps stamps;
  if (!ProbePackage(updateFolder + packageFolder, exePath, &stamps)) return false;
  if (!HoldsNewerFiles(exePath, &stamps)) return false;
  const UpdateAttempt attempt = MakeAttempt(files, stamps);
  if (attempt.RepeatsLast()) return false;
  const std::u16string tempFolder = GetTempFolder();
  if (!ScriptFolderFits(tempFolder, attempt)) return false;
  PublicKeyPoint siteKey = {};
  if (!ReadSiteKey(stamps, attempt, &siteKey)) return false;

  const bool uninstallEntry = HasUninstallEntry(exePath);
  const UpdateLaunch launch = ChooseLaunch(exePath, stamps.localDll, uninstallEntry);
  if (launch == UpdateLaunch::kNone) return false;
  UpdateScriptInputs inputs;
  std::vector<UpdateStep> steps;
  if (!PlanScript(files, stamps, launch, restartAfter, copyDocuments, &inputs, &steps)) {
    return false;
  }
  std::string restartBytes;
  if (!WriteRestartText(inputs, &restartBytes)) return false;

  // The package files are copied and checked before the program ends, so that a share that
  // drops or holds a half-written or mismatched release cannot harm the installation.
  if (!StagingPathsFit(files, tempFolder, steps, attempt, &inputs)) return false;
  StagingFolder staging;
  if (!staging.Created()) return false;
  inputs.stagingFolder = staging.Path();
  inputs.programLock = staging.Path() + u"program.lock";
  // A parameter with a line break, or a path the console code page cannot hold, makes the
  // script impossible: no update this start, before anything is copied.
  std::string scriptBytes;
  if (!WriteScriptText(inputs, steps, &scriptBytes)) {
    attempt.Record("script-impossible");
    return false;
  }
  if (!StagePackage(steps, stamps.package, attempt, &staging)) return false;
  std::array<uint16_t, 4> version = {};
  const std::optional<PackageVerdict> verdict = CheckStagedFiles(
      steps, staging.Path(), exePath, stamps.localDll, stamps.serverExe, siteKey, &version);
  if (!verdict) return false;
  if (*verdict != PackageVerdict::kInstall) {
    attempt.Record(VerdictReason(*verdict));
    return false;
  }

  if (uninstallEntry) {
    inputs.uninstallKey = FromWide(kUninstallKey);
    inputs.displayVersion = DisplayVersionText(version);
  }
  if (!WriteScriptText(inputs, steps, &scriptBytes)) return false;
  return StartScripts(files, inputs, launch, scriptBytes, restartBytes, attempt, &staging,
                      &installation);
}

}  // namespace

bool CheckAndStartUpdate(const std::u16string& packageFolder, bool restartAfter,
                         bool copyDocuments) {
  // A failed check (registry, unreadable share, script file) never stops the program from
  // starting: it then starts without updating.
  try {
    return CheckAndStartUpdateUnguarded(packageFolder, restartAfter, copyDocuments);
  } catch (const std::exception&) {
    return false;
  } catch (...) {
    return false;
  }
}

}  // namespace nomiku

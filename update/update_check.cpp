#include "update/update_check.h"

#include <windows.h>

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "common/rtl/ansi_code_page.h"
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
#include "common/settings/platform_file.h"
#include "common/text/wide_text.h"
#include "common/vcl/timed_message_dialog.h"
#include "update/file_byte_source.h"
#include "update/installation_registry.h"
#include "update/package_check.h"
#include "update/package_image.h"
#include "update/package_staging.h"
#include "update/script_launch.h"
#include "update/system_signature.h"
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
constexpr char16_t kLibraryName[] = u"Vexal.dll";

std::u16string HexText(uint32_t value) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  std::u16string text;
  for (int shift = 28; shift >= 0; shift -= 4) text += kDigits[(value >> shift) & 0xFu];
  return text;
}

// The folder of the machine's data shared by every user ("ProgramData"), with the maker's and
// the program's folders below it (made when missing), ending with "\"; the temporary folder when
// there is none.
std::u16string SharedUpdateFolder() {
  wchar_t buffer[MAX_PATH + 1] = {};
  const DWORD length = ::GetEnvironmentVariableW(L"ProgramData", buffer, MAX_PATH + 1);
  if (length == 0 || length > MAX_PATH) return GetTempFolder();
  std::u16string folder = IncludeTrailingBackslash(FromWide(buffer));
  for (const char16_t* part : {u"Morivane\\", u"Nomiku\\"}) {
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
  while (!reason.empty() &&
         (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' ')) {
    reason.pop_back();
  }
  TimedMessageDlg(UpdateFailureText(programFileName, reason), mtWarning, MsgDlgButtons({mbOK}),
                  nullptr, 0);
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

// The machine type and version of the running program's file.
ImageFacts InstalledProgram(const std::u16string& exePath) {
  const FileByteSource file(exePath);
  bool hasExport = false;
  return ReadImageFacts(file, "", &hasExport);
}

// Why an update was not made, as the attempt record keeps it.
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

// "a.b.c", as the installer shows the version.
std::u16string DisplayVersionText(const std::array<uint16_t, 4>& version) {
  const std::u16string text = VersionText(version);
  return text.substr(0, text.rfind(u'.'));
}

// The script's text in the console code page, which the command interpreter reads it in; false
// when it cannot be written safely (a line break in a parameter) or exactly (a path outside the
// code page would name another file).
bool WriteScriptText(const UpdateScriptInputs& inputs, const std::vector<UpdateStep>& steps,
                     std::string* bytes) {
  const std::vector<std::u16string> lines = BuildUpdateScriptLines(inputs, steps);
  return !lines.empty() && ToConsoleCodePageExactly(JoinScriptLines(lines), bytes);
}

bool CheckAndStartUpdateUnguarded(const std::u16string& packageFolder, bool restartAfter,
                                  bool copyDocuments) {
  const std::u16string updateFolder = GetUpdateFolder();
  if (updateFolder.empty()) return false;
  const std::u16string exePath = GetProgramPath();
  if (!IsDriveLetterPath(exePath)) return false;
  if (!GetNetworkDriveRemoteName(exePath[0]).empty()) return false;

  // One update of this installation at a time. A start made while an update is staged or
  // running ends quietly, also when that update has ended by the time it gets here; it is not
  // an attempt of its own.
  const std::u16string exeKey = UpperCase(exePath);
  const std::u16string attemptBase = GetTempFolder() + u"$$updateAttempt" + PathHashText(exeKey);
  // The marker is the installation's, seen by every user who starts it.
  const std::u16string scriptMarker =
      SharedUpdateFolder() + u"$$updateAttempt" + PathHashText(exeKey) + u".run";
  InstallationMutex installation(exeKey);
  // Held longer than a start's check takes: by a start whose script now runs (this start then
  // ends quietly), or by anything else (this start goes on without updating).
  if (!installation.Acquire(kInstallationWaitMs)) {
    return StartedDuringUpdate(scriptMarker, ThisProcessCreationTime());
  }
  if (StartedDuringUpdate(scriptMarker, ThisProcessCreationTime())) return true;
  TellFailedUpdate(attemptBase + u".failed", ExtractFileName(exePath));
  // No script of this installation is replacing files now: new copies and backups left beside
  // them by a stopped script are of no use (every file it replaced stayed whole). (Should one
  // run unseen after all, its replacement finds a copy missing and puts the old files back.)
  std::vector<std::u16string> leftovers =
      ReplaceableFiles(exePath, LoadedLibraryPath(kLibraryName));
  leftovers.push_back(ExtractFilePath(exePath) + kManifestFileName);
  RemoveLeftoverCopies(leftovers);
  RemoveLeftoverScripts(ExtractFilePath(exePath));

  // A probe without an answer in time means no update this start: it never chooses another
  // package or file.
  std::u16string package = IncludeTrailingBackslash(updateFolder + packageFolder);
  const int32_t x86 =
      RunTimedFileProbe(package + u"x86", kStampProbeTimeoutMs, ProbeDirectoryExists);
  if (x86 == kProbePending) return false;
  if (x86 == 1) package += u"x86\\";

  std::u16string serverExe = package + ChangeFileExt(ExtractFileName(exePath), u".ex$");
  int32_t serverExeStamp = -1;
  if (!ProbeStamp(serverExe, &serverExeStamp)) return false;
  if (serverExeStamp < 0) {
    serverExe = ChangeFileExt(serverExe, u".exe");
    if (!ProbeStamp(serverExe, &serverExeStamp)) return false;
  }
  // Without a program file in the package there is nothing to install.
  if (serverExeStamp < 0) return false;

  int32_t serverDllStamp = -1;
  int32_t manifestStamp = -1;
  if (!ProbeStamp(package + kLibraryName, &serverDllStamp) ||
      !ProbeStamp(package + kManifestFileName, &manifestStamp)) {
    return false;
  }
  // The installed library is the one this program has loaded.
  const std::u16string localDll = LoadedLibraryPath(kLibraryName);
  bool libraryNewer = false;
  int32_t localDllStamp = -1;
  if (serverDllStamp > 0) {
    localDllStamp = localDll.empty() ? -1 : FileAgeWithTimeout(localDll, kStampProbeTimeoutMs);
    libraryNewer = IsPackageLibraryNewer(serverDllStamp, localDllStamp);
  }
  const int32_t localExeStamp = FileAgeWithTimeout(exePath, kStampProbeTimeoutMs);
  if (!libraryNewer && !IsPackageProgramNewer(serverExeStamp, localExeStamp)) return false;

  // An attempt on the same files that is still found necessary did not take effect (the wait
  // ran out, a copy failed) or was refused: the program then starts normally instead of trying
  // again.
  const std::u16string attemptPath = attemptBase + u".txt";
  const std::string attempt =
      ToUtf8(UpdateAttemptRecord(exeKey, serverExe, serverExeStamp, serverDllStamp, localExeStamp,
                                 localDllStamp, manifestStamp));
  std::string lastAttempt;
  if (platform_file::ReadWholeFile(attemptPath, &lastAttempt) == platform_file::ReadStatus::kOk &&
      lastAttempt.compare(0, attempt.size(), attempt) == 0) {
    return false;
  }
  // The record keeps why the attempt was not made (or "started").
  const auto recordAttempt = [&attemptPath, &attempt](const char* reason) {
    platform_file::ReplaceWithContents(attemptPath, attempt + "reason " + reason + "\n");
  };
  // The interpreter would expand a "%" in the script's own path, and a path too long for its
  // commands would make them fail: decided before anything is copied.
  const std::u16string tempFolder = GetTempFolder();
  // Such an update could never be installed: the user is told once (the record keeps it from
  // being tried again).
  const auto refuseAndTell = [&recordAttempt, &exePath](const char* reason) {
    recordAttempt(reason);
    TimedMessageDlg(UpdateFailureText(ExtractFileName(exePath), reason), mtWarning,
                    MsgDlgButtons({mbOK}), nullptr, 0);
  };
  if (tempFolder.find(u'%') != std::u16string::npos) {
    refuseAndTell("temp-folder-percent");
    return false;
  }
  if (tempFolder.size() + kScriptNameLength > kMaxScriptPathLength) {
    refuseAndTell("path-too-long");
    return false;
  }
  // Only a release the site signed is installed: a package without its manifest is refused
  // before anything is copied.
  PublicKeyPoint siteKey = {};
  if (manifestStamp < 0 || !ParsePublicKeyPoint(BuiltInUpdateSource().publicKey, &siteKey)) {
    recordAttempt(VerdictReason(PackageVerdict::kNoManifest));
    return false;
  }

  const bool uninstallEntry = HasUninstallEntry(exePath);
  const bool uacEnabled = IsUacEnabled();
  // The uninstall entry lies in the machine's part of the registry: writing it needs the rights
  // a protected folder needs.
  const UpdateLaunch launch = ChooseUpdateLaunch(
      uacEnabled, uacEnabled && (uninstallEntry || IsProtectedFolder(exePath, localDll)),
      CanWriteInFolder(ExtractFileDir(exePath)));
  if (launch == UpdateLaunch::kNone) return false;
  // The elevated interpreter's command line names the program's folder, where a "%" would be
  // expanded.
  if (launch == UpdateLaunch::kElevated &&
      ExtractFilePath(exePath).find(u'%') != std::u16string::npos) {
    return false;
  }

  UpdateScriptInputs inputs;
  inputs.programPath = exePath;
  inputs.packageProgram = serverExe;
  inputs.libraryNewer = libraryNewer;
  inputs.installedLibrary = localDll;
  inputs.restartAfter = restartAfter;
  inputs.copyDocuments = copyDocuments;
  const std::vector<UpdateStep> steps = PlanUpdateSteps(inputs, SystemScriptProbes());
  if (steps.empty()) return false;
  uint32_t random = 0;
  if (!SystemRandom32(&random)) return false;
  inputs.systemFolder = SystemFolder();
  inputs.scriptMarker = scriptMarker;
  inputs.uniqueTag = HexText(random);
  inputs.currentFolder = CurrentFolder();
  inputs.parameterText = CommandLineParameterText(FromWide(::GetCommandLineW()));
  if (inputs.systemFolder.empty()) return false;
  // An elevated script does not start the program: a script of the user's own does, once the
  // elevated one has ended, so that the program runs with the user's rights and nothing
  // elevated stays behind.
  if (launch == UpdateLaunch::kElevated && restartAfter) {
    inputs.restartFlag = attemptBase + u".restart";
    ::DeleteFileW(WidePtr(inputs.restartFlag));
  }
  std::string restartBytes;
  if (!inputs.restartFlag.empty() &&
      !ToConsoleCodePageExactly(JoinScriptLines(BuildRestartLines(inputs)), &restartBytes)) {
    return false;
  }

  // The package files are copied and checked before the program ends, so that a share that
  // drops or holds a half-written or mismatched release cannot harm the installation.
  // Paths too long for the script's commands are known before the staging folder is made (its
  // name, from MakeTempFileName, is as long as this one).
  inputs.failureRecord = attemptBase + u".failed";
  inputs.stagingFolder = tempFolder + u"$$update0000000000\\";
  inputs.programLock = inputs.stagingFolder + u"program.lock";
  if (!ScriptPathsFit(inputs, steps)) {
    refuseAndTell("path-too-long");
    return false;
  }
  StagingFolder staging;
  if (!staging.Created()) return false;
  inputs.stagingFolder = staging.Path();
  inputs.programLock = staging.Path() + u"program.lock";
  // A parameter with a line break, or a path the console code page cannot hold, makes the
  // script impossible: no update this start, before anything is copied.
  std::string scriptBytes;
  if (!WriteScriptText(inputs, steps, &scriptBytes)) {
    recordAttempt("script-impossible");
    return false;
  }
  std::vector<std::u16string> sources;
  for (const UpdateStep& step : steps) {
    if (step.kind == UpdateStep::kCopy) sources.push_back(step.source);
  }
  sources.push_back(package + kManifestFileName);
  switch (staging.Fill(sources, kStagingTimeoutMs, kStagingWindowDelayMs)) {
    case StagingResult::kStaged:
      break;
    case StagingResult::kStalled:
      recordAttempt("stalled");
      return false;
    case StagingResult::kFailed:
    case StagingResult::kCancelled:
      return false;
  }

  PackageFacts facts;
  std::vector<std::unique_ptr<FileByteSource>> files;
  const auto open = [&files](const std::u16string& path) {
    files.push_back(std::make_unique<FileByteSource>(path));
    return files.back()->IsOpen() ? files.back().get() : nullptr;
  };
  for (const UpdateStep& step : steps) {
    if (step.kind != UpdateStep::kCopy) continue;
    StagedFile file;
    file.shareName = ExtractFileName(step.source);
    file.role = facts.files.empty()              ? StagedFile::kProgram
                : file.shareName == kLibraryName ? StagedFile::kLibrary
                                                 : StagedFile::kOther;
    file.staged = open(staging.Path() + file.shareName);
    if (file.staged == nullptr) return false;
    file.installed = step.targetExists ? open(step.target) : nullptr;
    facts.files.push_back(file);
  }
  const ImageFacts installed = InstalledProgram(exePath);
  facts.installedMachine = installed.machine;
  facts.installedVersion = installed.version;
  facts.installedLibrary = localDll.empty() ? nullptr : open(localDll);
  facts.packageProgramName = ExtractFileName(serverExe);
  facts.packageLibraryName = kLibraryName;
  std::string manifest;
  if (!ReadSmallFile(staging.Path() + kManifestFileName, kMaxManifestBytes, &manifest)) {
    manifest.assign(kMaxManifestBytes + 1, '\0');  // too large: refused as malformed
  }
  facts.manifestText = manifest;
  facts.verifier = SystemSignatureVerifier(siteKey);
  std::array<uint16_t, 4> version = {};
  const PackageVerdict verdict = CheckStagedPackage(facts, &version);
  files.clear();
  if (verdict != PackageVerdict::kInstall) {
    recordAttempt(VerdictReason(verdict));
    return false;
  }

  if (uninstallEntry) {
    inputs.uninstallKey = FromWide(kUninstallKey);
    inputs.displayVersion = DisplayVersionText(version);
  }
  if (!WriteScriptText(inputs, steps, &scriptBytes)) return false;

  UniqueHandle programLock = CreateProgramLock(inputs.programLock);
  if (programLock.get() == INVALID_HANDLE_VALUE) return false;
  const std::u16string scriptPath = SaveNewScript(scriptBytes);
  if (scriptPath.empty()) return false;
  recordAttempt("started");
  const StartedScript script =
      launch == UpdateLaunch::kElevated
          ? LaunchElevated(scriptPath,
                           ExtractFilePath(exePath) + ProtectedScriptName(inputs.uniqueTag))
          : LaunchDirectly(scriptPath);
  if (script.id == 0) {
    ::DeleteFileW(WidePtr(scriptPath));
    ::DeleteFileW(WidePtr(attemptPath));
    return false;
  }
  StartedScript restarter;
  if (!inputs.restartFlag.empty()) {
    const std::u16string restartPath = SaveNewScript(restartBytes);
    if (!restartPath.empty()) restarter = LaunchDirectly(restartPath);
  }
  // Another start must see the update running before this one lets the installation go.
  WriteScriptMarker(scriptMarker, script.id, script.created, restarter.id);
  staging.HandOver();
  // Both end with the process: the script waits for the lock file to go.
  programLock.release();
  installation.KeepUntilExit();
  return true;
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

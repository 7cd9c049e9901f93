#include "update/update_check.h"

#include <windows.h>

#include <shellapi.h>

#include <exception>
#include <string>
#include <vector>

#include "common/rtl/ansi_code_page.h"
#include "common/rtl/environment_folders.h"
#include "common/rtl/file_system_queries.h"
#include "common/rtl/library_loading.h"
#include "common/rtl/path_text.h"
#include "common/rtl/process_launch.h"
#include "common/rtl/settings_file_path.h"
#include "common/rtl/system_function.h"
#include "common/rtl/timed_file_copy.h"
#include "common/rtl/timed_file_probe.h"
#include "common/rtl/uac_check.h"
#include "common/rtl/unique_handle.h"
#include "common/settings/platform_file.h"
#include "common/text/wide_text.h"
#include "common/vcl/timed_message_dialog.h"
#include "update/update_decision.h"
#include "update/update_script.h"
#include "update/update_script_file.h"
#include "update/update_source.h"

namespace nomiku {
namespace {

constexpr uint32_t kStampProbeTimeoutMs = 1000;
// Limit for copying one package file into the staging folder.
constexpr uint32_t kStagingCopyTimeoutMs = 15000;
constexpr unsigned kConfirmationSeconds = 10;
constexpr char16_t kLibraryName[] = u"Vexal.dll";

std::u16string UpperCase(std::u16string text) {
  if (!text.empty()) {
    ::CharUpperBuffW(reinterpret_cast<wchar_t*>(text.data()), static_cast<DWORD>(text.size()));
  }
  return text;
}

std::u16string ReadRegistryString(HKEY key, const wchar_t* name) {
  DWORD type = 0;
  DWORD size = 0;
  if (::RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ) || size == 0) {
    return std::u16string();
  }
  std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
  if (::RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()),
                         &size) != ERROR_SUCCESS) {
    return std::u16string();
  }
  return FromWide(buffer.data());
}

// Adds the program-files folders of one registry view; false when its key cannot be opened.
bool ReadProgramFilesFolders(REGSAM view, std::vector<std::u16string>* folders) {
  HKEY rawKey = nullptr;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion", 0,
                      KEY_READ | view, &rawKey) != ERROR_SUCCESS) {
    return false;
  }
  const UniqueRegistryKey key(rawKey);
  for (const wchar_t* name : {L"ProgramFilesDir", L"ProgramFilesDir (x86)", L"ProgramW6432Dir"}) {
    folders->push_back(UpperCase(ReadRegistryString(key.get(), name)));
  }
  return true;
}

// Whether the installation lies below a program-files folder (of the program's own registry view
// or of the 64-bit one) or its library below the Windows folder.
bool IsProtectedFolder(const std::u16string& exePath, const std::u16string& localDll) {
  std::vector<std::u16string> programFiles;
  const bool ownView = ReadProgramFilesFolders(0, &programFiles);
  const bool wideView = ReadProgramFilesFolders(KEY_WOW64_64KEY, &programFiles);
  if (!ownView && !wideView) {
    TimedMessageDlg(u"Cannot open registry key.", mtError, MsgDlgButtons({mbOK}), nullptr, 0);
  }
  return IsProtectedInstallation(UpperCase(ExtractFileDir(exePath)), UpperCase(localDll),
                                 programFiles, UpperCase(GetWindowsFolder()));
}

bool LaunchElevated(const std::u16string& scriptPath) {
  const std::u16string question = UpdateConfirmationText(ExtractFileName(GetProgramPath()));
  if (TimedMessageDlgAtCursor(question, mtInformation, MsgDlgButtons({mbOK, mbCancel}), mbOK,
                              kConfirmationSeconds) != mrOk) {
    return false;
  }
  static const auto shell_execute =
      SystemFunction<decltype(&::ShellExecuteW)>(L"shell32.dll", "ShellExecuteW");
  if (shell_execute == nullptr) return false;
  const HINSTANCE result = shell_execute(
      nullptr, L"runas", WidePtr(InterpreterArgument(scriptPath)), nullptr, nullptr, SW_HIDE);
  return reinterpret_cast<INT_PTR>(result) > 32;
}

bool LaunchDirectly(const std::u16string& scriptPath) {
  return RunCommand(InterpreterArgument(scriptPath), false, SW_HIDE, std::u16string()) != -1;
}

// The staging folder and what was copied into it; removed again unless the script takes it over.
class StagingFolder {
 public:
  StagingFolder() : folder_(IncludeTrailingBackslash(MakeTempFileName(u"$$update", u""))) {}
  StagingFolder(const StagingFolder&) = delete;
  StagingFolder& operator=(const StagingFolder&) = delete;
  ~StagingFolder() {
    if (handedOver_) return;
    for (const std::u16string& file : files_) ::DeleteFileW(WidePtr(file));
    if (created_) ::RemoveDirectoryW(WidePtr(folder_));
  }

  const std::u16string& Path() const { return folder_; }

  // Copies every package file of `steps` into the folder; false when one copy fails.
  bool Fill(const std::vector<UpdateStep>& steps) {
    created_ = ::CreateDirectoryW(WidePtr(folder_), nullptr) != 0;
    if (!created_) return false;
    for (const UpdateStep& step : steps) {
      if (step.kind != UpdateStep::kCopy) continue;
      const std::u16string copy = folder_ + ExtractFileName(step.source);
      files_.push_back(copy);
      if (!CopyFileWithTimeout(step.source, copy, kStagingCopyTimeoutMs)) return false;
    }
    return true;
  }
  // The started script removes the folder itself.
  void HandOver() { handedOver_ = true; }

 private:
  std::u16string folder_;
  std::vector<std::u16string> files_;
  bool created_ = false;
  bool handedOver_ = false;
};

bool CheckAndStartUpdateUnguarded(const std::u16string& packageFolder, bool restartAfter,
                                  bool copyDocuments) {
  const std::u16string updateFolder = GetUpdateFolder();
  if (updateFolder.empty()) return false;
  const std::u16string exePath = GetProgramPath();
  if (!IsDriveLetterPath(exePath)) return false;
  if (!GetNetworkDriveRemoteName(exePath[0]).empty()) return false;

  std::u16string package = IncludeTrailingBackslash(updateFolder + packageFolder);
  if (RunTimedFileProbe(package + u"x86", kStampProbeTimeoutMs, ProbeDirectoryExists) == 1) {
    package += u"x86\\";
  }

  std::u16string serverExe = package + ChangeFileExt(ExtractFileName(exePath), u".ex$");
  int32_t serverExeStamp = FileAgeWithTimeout(serverExe, kStampProbeTimeoutMs);
  if (serverExeStamp < 0) {
    serverExe = ChangeFileExt(serverExe, u".exe");
    serverExeStamp = FileAgeWithTimeout(serverExe, kStampProbeTimeoutMs);
  }
  // Without a program file in the package the script would delete the installed program and
  // have nothing to put in its place.
  if (serverExeStamp < 0) return false;

  bool libraryNewer = false;
  std::u16string localDll;
  int32_t localDllStamp = -1;
  const int32_t serverDllStamp =
      FileAgeWithTimeout(ExtractFilePath(serverExe) + kLibraryName, kStampProbeTimeoutMs);
  if (serverDllStamp > 0) {
    // The installed library is the one this program has loaded.
    localDll = LoadedLibraryPath(kLibraryName);
    localDllStamp = localDll.empty() ? -1 : FileAgeWithTimeout(localDll, kStampProbeTimeoutMs);
    libraryNewer = IsPackageLibraryNewer(serverDllStamp, localDllStamp);
  }
  const int32_t localExeStamp = FileAgeWithTimeout(exePath, kStampProbeTimeoutMs);
  if (!libraryNewer && !IsPackageProgramNewer(serverExeStamp, localExeStamp)) return false;

  // An attempt on the same files that is still found necessary did not take effect (the wait
  // ran out, a copy failed): the program then starts normally instead of trying again.
  const std::u16string exeKey = UpperCase(exePath);
  const std::u16string attemptPath = GetTempFolder() + UpdateAttemptFileName(exeKey);
  const std::string attempt = ToUtf8(UpdateAttemptRecord(
      exeKey, serverExe, serverExeStamp, serverDllStamp, localExeStamp, localDllStamp));
  std::string lastAttempt;
  if (platform_file::ReadWholeFile(attemptPath, &lastAttempt) == platform_file::ReadStatus::kOk &&
      lastAttempt == attempt) {
    return false;
  }

  const bool uacEnabled = IsUacEnabled();
  const UpdateLaunch launch =
      ChooseUpdateLaunch(uacEnabled, uacEnabled && IsProtectedFolder(exePath, localDll),
                         CanWriteInFolder(ExtractFileDir(exePath)));
  if (launch == UpdateLaunch::kNone) return false;

  UpdateScriptInputs inputs;
  inputs.programPath = exePath;
  inputs.packageProgram = serverExe;
  inputs.libraryNewer = libraryNewer;
  inputs.installedLibrary = localDll;
  inputs.restartAfter = restartAfter;
  inputs.copyDocuments = copyDocuments;
  StagingFolder staging;
  inputs.stagingFolder = staging.Path();
  const std::vector<UpdateStep> steps = PlanUpdateSteps(inputs, SystemScriptProbes());
  // The command interpreter reads the script in the console code page; a path that cannot be
  // written there exactly would name another file.
  std::string scriptBytes;
  if (!ToConsoleCodePageExactly(
          JoinScriptLines(BuildUpdateScriptLines(inputs, steps, SystemCommandLineParameters())),
          &scriptBytes)) {
    return false;
  }
  // The package files are copied before the program ends, so that a share that drops now
  // cannot leave the installation without its program.
  if (!staging.Fill(steps)) return false;

  const std::u16string scriptPath = MakeTempFileName(u"$$update", u".bat");
  SaveScriptBytes(scriptPath, scriptBytes);
  platform_file::ReplaceWithContents(attemptPath, attempt);
  const bool started =
      launch == UpdateLaunch::kElevated ? LaunchElevated(scriptPath) : LaunchDirectly(scriptPath);
  if (!started) {
    ::DeleteFileW(WidePtr(scriptPath));
    ::DeleteFileW(WidePtr(attemptPath));
    return false;
  }
  staging.HandOver();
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

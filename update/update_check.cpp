#include "update/update_check.h"

#include <windows.h>

#include <shellapi.h>

#include <exception>
#include <vector>

#include "common/rtl/command_line_quote.h"
#include "common/rtl/environment_folders.h"
#include "common/rtl/file_system_queries.h"
#include "common/rtl/path_text.h"
#include "common/rtl/process_launch.h"
#include "common/rtl/settings_file_path.h"
#include "common/rtl/timed_file_probe.h"
#include "common/rtl/uac_check.h"
#include "common/rtl/unique_handle.h"
#include "common/text/wide_text.h"
#include "common/vcl/timed_message_dialog.h"
#include "update/update_decision.h"
#include "update/update_script.h"
#include "update/update_script_file.h"
#include "update/update_source.h"

namespace nomiku {
namespace {

constexpr uint32_t kStampProbeTimeoutMs = 1000;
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

// Whether replacing the installation needs elevation.
bool IsProtectedFolder(const std::u16string& exePath, const std::u16string& localDll) {
  std::u16string programFiles;
  std::u16string programFilesX86;
  HKEY rawKey = nullptr;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion", 0,
                      KEY_READ, &rawKey) == ERROR_SUCCESS) {
    const UniqueRegistryKey key(rawKey);
    programFiles = ReadRegistryString(key.get(), L"ProgramFilesDir");
    programFilesX86 = ReadRegistryString(key.get(), L"ProgramFilesDir (x86)");
  } else {
    TimedMessageDlg(u"Cannot open registry key.", mtError, MsgDlgButtons({mbOK}), nullptr, 0);
  }
  return IsProtectedInstallation(UpperCase(ExtractFileDir(exePath)), UpperCase(localDll),
                                 UpperCase(programFiles), UpperCase(programFilesX86),
                                 UpperCase(GetWindowsFolder()));
}

bool LaunchElevated(const std::u16string& scriptPath) {
  const std::u16string question = UpdateConfirmationText(ExtractFileName(GetProgramPath()));
  if (TimedMessageDlgAtCursor(question, mtInformation, MsgDlgButtons({mbOK, mbCancel}), mbOK,
                              kConfirmationSeconds) != mrOk) {
    return false;
  }
  const HINSTANCE result =
      ::ShellExecuteW(nullptr, L"runas", WidePtr(scriptPath), nullptr, nullptr, SW_HIDE);
  return reinterpret_cast<INT_PTR>(result) > 32;
}

bool LaunchDirectly(const std::u16string& scriptPath) {
  return RunCommand(InterpreterArgument(scriptPath), false, SW_HIDE, std::u16string()) != -1;
}

bool CheckAndStartUpdateUnguarded(const std::u16string& packageFolder, bool restartAfter,
                                  bool copyDocuments) {
  const std::u16string updateFolder = GetUpdateFolder();
  if (updateFolder.empty()) return false;
  const std::u16string exePath = GetProgramPath();
  if (!IsDriveLetterPath(exePath)) return false;
  if (!GetNetworkDriveRemoteName(exePath[0]).empty()) return false;

  std::u16string package = IncludeTrailingBackslash(updateFolder + packageFolder);
  if (DirectoryExists(package + u"x86")) package += u"x86\\";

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
  const int32_t serverDllStamp =
      FileAgeWithTimeout(ExtractFilePath(serverExe) + kLibraryName, kStampProbeTimeoutMs);
  if (serverDllStamp > 0) {
    localDll = FindOnSearchPath(kLibraryName);
    const int32_t localDllStamp =
        localDll.empty() ? -1 : FileAgeWithTimeout(localDll, kStampProbeTimeoutMs);
    libraryNewer = IsPackageLibraryNewer(serverDllStamp, localDllStamp);
  }
  const int32_t localExeStamp = FileAgeWithTimeout(exePath, kStampProbeTimeoutMs);
  if (!libraryNewer && !IsPackageProgramNewer(serverExeStamp, localExeStamp)) return false;

  const std::u16string scriptPath = MakeTempFileName(u"$$update", u".bat");
  WriteUpdateScript(scriptPath, exePath, serverExe, libraryNewer, localDll, restartAfter,
                    copyDocuments);
  bool elevate = false;
  try {
    elevate = IsUacEnabled() && IsProtectedFolder(exePath, localDll);
  } catch (...) {
    // The update is given up; its script is not left behind.
    ::DeleteFileW(WidePtr(scriptPath));
    throw;
  }
  return elevate ? LaunchElevated(scriptPath) : LaunchDirectly(scriptPath);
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

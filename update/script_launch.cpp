#include "update/script_launch.h"

#include <windows.h>

#include <shellapi.h>

#include "common/rtl/library_loading.h"
#include "common/rtl/path_text.h"
#include "common/rtl/process_launch.h"
#include "common/rtl/settings_file_path.h"
#include "common/rtl/system_function.h"
#include "common/rtl/unique_handle.h"
#include "common/text/wide_text.h"
#include "common/vcl/timed_message_dialog.h"
#include "update/update_decision.h"
#include "update/update_guard.h"

namespace nomiku {

std::u16string SystemFolder() { return FromWide(SystemFolderPath().c_str()); }

namespace {

constexpr unsigned kConfirmationSeconds = 10;

// The command interpreter, by its full path, with AutoRun commands and delayed expansion off.
std::u16string InterpreterPath() { return SystemFolder() + u"\\cmd.exe"; }
std::u16string InterpreterParameters(const std::u16string& scriptPath) {
  // "/c" takes away the outer pair of quotes and keeps the inner pair around the path.
  return u"/d /v:off /c \"\"" + scriptPath + u"\"\"";
}

// The elevated interpreter's parameters: it first copies the script beside the program (a
// folder only administrators can write) and removes the one in the temporary folder, then runs
// the copy, so that it reads no command from a file the user's processes can change.
std::u16string ElevatedInterpreterParameters(const std::u16string& scriptPath,
                                             const std::u16string& protectedScript) {
  const std::u16string from = u"\"" + scriptPath + u"\"";
  const std::u16string to = u"\"" + protectedScript + u"\"";
  // "/c" takes away the outer pair of quotes.
  return u"/d /v:off /c \"copy /b /y " + from + u" " + to + u" > nul && del /f /q " + from +
         u" && " + to + u"\"";
}

}  // namespace

StartedScript LaunchElevated(const std::u16string& scriptPath,
                             const std::u16string& protectedScript) {
  const std::u16string question = UpdateConfirmationText(ExtractFileName(GetProgramPath()));
  if (TimedMessageDlgAtCursor(question, mtInformation, MsgDlgButtons({mbOK, mbCancel}), mbOK,
                              kConfirmationSeconds) != mrOk) {
    return {};
  }
  static const auto shell_execute =
      SystemFunction<decltype(&::ShellExecuteExW)>(L"shell32.dll", "ShellExecuteExW");
  if (shell_execute == nullptr) return {};
  const std::u16string file = InterpreterPath();
  const std::u16string parameters = ElevatedInterpreterParameters(scriptPath, protectedScript);
  const std::u16string folder = SystemFolder();
  SHELLEXECUTEINFOW info = {};
  info.cbSize = sizeof(info);
  info.fMask = SEE_MASK_NOCLOSEPROCESS;
  info.lpVerb = L"runas";
  info.lpFile = WidePtr(file);
  info.lpParameters = WidePtr(parameters);
  info.lpDirectory = WidePtr(folder);
  info.nShow = SW_HIDE;
  if (!shell_execute(&info) || reinterpret_cast<INT_PTR>(info.hInstApp) <= 32) return {};
  const UniqueHandle process(info.hProcess);
  StartedScript script;
  script.id = process ? ::GetProcessId(process.get()) : 0;
  script.created = process ? ProcessCreationTime(process.get()) : 0;
  if (script.id == 0) script.id = 1;
  return script;
}

StartedScript LaunchDirectly(const std::u16string& scriptPath) {
  const std::u16string commandLine =
      u"\"" + InterpreterPath() + u"\" " + InterpreterParameters(scriptPath);
  uint32_t id = 0;
  const UniqueHandle process = StartProcess(commandLine, SW_HIDE, SystemFolder(), &id);
  if (!process) return {};
  return {id, ProcessCreationTime(process.get())};
}

}  // namespace nomiku

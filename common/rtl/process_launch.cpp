#include "common/rtl/process_launch.h"

#include <windows.h>

#include <vector>

#include "common/text/wide_text.h"

namespace nomiku {
namespace {

constexpr DWORD kSafeSearchMode = 1;  // the current folder is searched after the system folders
constexpr DWORD kSearchBufferLength = 255;
constexpr DWORD kInputIdleWaitMs = 10000;

void EnableSafeSearchMode() {
  using SetSearchPathModeFunc = BOOL(WINAPI*)(DWORD);
  // The function is looked up at run time, so the program still starts where kernel32 does not
  // export it; the search mode is then left as it was.
  HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
  if (kernel == nullptr) return;
  auto setMode = reinterpret_cast<SetSearchPathModeFunc>(
      reinterpret_cast<void*>(::GetProcAddress(kernel, "SetSearchPathMode")));
  if (setMode != nullptr) setMode(kSafeSearchMode);
}

}  // namespace

int RunCommand(const std::u16string& commandLine, bool wait, int showWindow,
               const std::u16string& currentDirectory) {
  return RunProcess(commandLine, showWindow, wait, currentDirectory);
}

UniqueHandle StartProcess(const std::u16string& commandLine, int showWindow,
                          const std::u16string& currentDirectory, uint32_t* processId) {
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = static_cast<WORD>(showWindow & 0xFFFF);
  // CreateProcessW may write into the command line, so it gets a private copy.
  std::vector<wchar_t> writableCommand(commandLine.begin(), commandLine.end());
  writableCommand.push_back(L'\0');
  PROCESS_INFORMATION info = {};
  if (!::CreateProcessW(
          nullptr, writableCommand.data(), nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr,
          currentDirectory.empty() ? nullptr : WidePtr(currentDirectory), &startup, &info)) {
    return UniqueHandle();
  }
  const UniqueHandle thread(info.hThread);
  if (processId != nullptr) *processId = info.dwProcessId;
  return UniqueHandle(info.hProcess);
}

int RunProcess(const std::u16string& commandLine, int showWindow, bool wait,
               const std::u16string& currentDirectory) {
  const UniqueHandle process = StartProcess(commandLine, showWindow, currentDirectory, nullptr);
  if (!process) return -1;
  if (wait) {
    ::WaitForInputIdle(process.get(), kInputIdleWaitMs);
    ::WaitForSingleObject(process.get(), INFINITE);
  }
  DWORD exitCode = 0;
  if (!::GetExitCodeProcess(process.get(), &exitCode)) return -1;
  return static_cast<int>(exitCode);
}

std::u16string FindOnSearchPath(const std::u16string& fileName) {
  if (fileName.empty()) return std::u16string();
  EnableSafeSearchMode();
  wchar_t buffer[kSearchBufferLength] = {};
  const DWORD length =
      ::SearchPathW(nullptr, WidePtr(fileName), nullptr, kSearchBufferLength, buffer, nullptr);
  // On success the length excludes the terminator, so the longest path returned has 254
  // characters. For a longer one SearchPathW reports the size needed, which counts as not found.
  if (length == 0 || length >= kSearchBufferLength) return std::u16string();
  return FromWide(buffer, length);
}

}  // namespace nomiku

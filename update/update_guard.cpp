#include "update/update_guard.h"

#include <windows.h>

#include <tlhelp32.h>

#include <cstdlib>
#include <string>

#include "common/rtl/path_upper_case.h"
#include "common/text/wide_text.h"
#include "update/update_decision.h"

namespace nomiku {
namespace {

constexpr int kMarkerOpenTries = 10;
constexpr DWORD kMarkerRetryMs = 20;

// The script's mark of the update's end, appended to the process number and creation time.
constexpr char kEndMark[] = "done";

uint64_t FileTimeValue(const FILETIME& time) {
  return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// The marker's text and last-write time; false when there is none. The script may be writing it
// this moment: it is read beside that writer, and opened again a few times while the writer
// holds it exclusively.
bool ReadMarker(const std::u16string& path, std::string* text, uint64_t* written) {
  for (int i = 0; i < kMarkerOpenTries; ++i) {
    const UniqueHandle file(::CreateFileW(WidePtr(path), GENERIC_READ,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) {
      if (::GetLastError() != ERROR_SHARING_VIOLATION) return false;
      ::Sleep(kMarkerRetryMs);
      continue;
    }
    char buffer[64] = {};
    DWORD read = 0;
    FILETIME lastWrite = {};
    if (!::ReadFile(file.get(), buffer, sizeof(buffer), &read, nullptr) ||
        !::GetFileTime(file.get(), nullptr, nullptr, &lastWrite)) {
      return false;
    }
    text->assign(buffer, read);
    *written = FileTimeValue(lastWrite);
    return true;
  }
  return false;
}

// The number of the process that started this one, or 0.
uint32_t ParentProcessId() {
  const UniqueHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (snapshot.get() == INVALID_HANDLE_VALUE) return 0;
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof(entry);
  const DWORD self = ::GetCurrentProcessId();
  for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more;
       more = ::Process32NextW(snapshot.get(), &entry)) {
    if (entry.th32ProcessID == self) return entry.th32ParentProcessID;
  }
  return 0;
}

}  // namespace

std::u16string InstallationMutexName(const std::u16string& programKey) {
  // Global: every session that starts this installation shares it.
  return u"Global\\NomikuUpdate" + PathHashText(programKey);
}

InstallationMutex::InstallationMutex(const std::u16string& programKey) {
  mutex_ = ::CreateMutexW(nullptr, FALSE, WidePtr(InstallationMutexName(programKey)));
}

InstallationMutex::~InstallationMutex() {
  if (mutex_ == nullptr) return;
  if (held_) ::ReleaseMutex(mutex_);
  ::CloseHandle(mutex_);
}

bool InstallationMutex::Acquire(uint32_t timeoutMs) {
  if (mutex_ == nullptr) return false;
  // An abandoned mutex belonged to a start that has ended: it is ours now.
  const DWORD result = ::WaitForSingleObject(mutex_, timeoutMs);
  held_ = result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
  return held_;
}

void InstallationMutex::KeepUntilExit() { mutex_ = nullptr; }

bool WriteScriptMarker(const std::u16string& markerPath, uint32_t processId,
                       uint64_t processCreated, uint32_t restarterId) {
  const std::string text = std::to_string(processId) + " " + std::to_string(processCreated) + " " +
                           std::to_string(restarterId) + "\r\n";
  const UniqueHandle file(::CreateFileW(WidePtr(markerPath), GENERIC_WRITE, 0, nullptr,
                                        CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD written = 0;
  return file.get() != INVALID_HANDLE_VALUE &&
         ::WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
         written == text.size();
}

uint64_t ProcessCreationTime(HANDLE process) {
  FILETIME creation = {};
  FILETIME exit = {};
  FILETIME kernel = {};
  FILETIME user = {};
  if (!::GetProcessTimes(process, &creation, &exit, &kernel, &user)) return 0;
  return FileTimeValue(creation);
}

bool StartedDuringUpdate(const std::u16string& markerPath, uint64_t created) {
  std::string text;
  ScriptMarkerFacts marker;
  if (!ReadMarker(markerPath, &text, &marker.endWritten)) return false;
  char* rest = nullptr;
  marker.processId = static_cast<uint32_t>(std::strtoul(text.c_str(), &rest, 10));
  marker.processCreated = std::strtoull(rest, &rest, 10);
  const unsigned long restarterId = std::strtoul(rest, nullptr, 10);
  marker.ended = text.find(kEndMark) != std::string::npos;
  ScriptProcessFacts process;
  if (!marker.ended && marker.processId != 0) {
    const UniqueHandle handle(::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE,
                                            static_cast<DWORD>(marker.processId)));
    if (handle && ::WaitForSingleObject(handle.get(), 0) == WAIT_TIMEOUT) {
      process.running = true;
      process.created = ProcessCreationTime(handle.get());
      wchar_t image[MAX_PATH * 2] = {};
      DWORD length = MAX_PATH * 2;
      if (::QueryFullProcessImageNameW(handle.get(), 0, image, &length)) {
        const std::u16string name = UpperCase(FromWide(image));
        process.isInterpreter =
            name.size() >= 8 && name.compare(name.size() - 8, 8, u"\\CMD.EXE") == 0;
      }
    }
  }
  FILETIME now = {};
  ::GetSystemTimeAsFileTime(&now);
  // The program the script (or, after an elevated script, the user's restart script) started.
  const uint32_t parent = marker.ended ? ParentProcessId() : 0;
  const bool startedByScript =
      parent != 0 && ((marker.processId > 1 && parent == marker.processId) ||
                      (restarterId != 0 && parent == restarterId));
  switch (JudgeScriptMarker(marker, process, created, FileTimeValue(now), startedByScript)) {
    case MarkerVerdict::kUnderWay:
      return true;
    case MarkerVerdict::kStale:
      // A script that no longer runs and never marked its end was stopped, and an end in the
      // future is no end: no update is under way.
      ::DeleteFileW(WidePtr(markerPath));
      return false;
    case MarkerVerdict::kNoUpdate:
      return false;
  }
  return false;
}

uint64_t ThisProcessCreationTime() { return ProcessCreationTime(::GetCurrentProcess()); }

UniqueHandle CreateProgramLock(const std::u16string& path) {
  return UniqueHandle(::CreateFileW(WidePtr(path), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
}

}  // namespace nomiku

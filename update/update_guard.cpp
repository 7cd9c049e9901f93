#include "update/update_guard.h"

#include <windows.h>

#include <tlhelp32.h>

#include <cstdlib>
#include <string>

#include "common/text/wide_text.h"
#include "update/update_decision.h"

namespace nomiku {
namespace {

std::u16string UpperCase(std::u16string text) {
  if (!text.empty()) {
    ::CharUpperBuffW(reinterpret_cast<wchar_t*>(text.data()), static_cast<DWORD>(text.size()));
  }
  return text;
}

constexpr int kMarkerOpenTries = 10;
constexpr DWORD kMarkerRetryMs = 20;

// The script's mark of the update's end, appended to the process number.
constexpr char kEndMark[] = "done";
// How long after the update's end a start still counts as made during it (file-time units of
// 100 ns: 2 s).
constexpr uint64_t kEndGrace = 20000000;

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
    char buffer[32] = {};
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

InstallationMutex::InstallationMutex(const std::u16string& programKey) {
  // Global: every session that starts this installation shares it.
  const std::u16string name = u"Global\\NomikuUpdate" + PathHashText(programKey);
  mutex_ = ::CreateMutexW(nullptr, FALSE, WidePtr(name));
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

bool WriteScriptMarker(const std::u16string& markerPath, uint32_t processId) {
  const std::string text = std::to_string(processId);
  const UniqueHandle file(::CreateFileW(WidePtr(markerPath), GENERIC_WRITE, 0, nullptr,
                                        CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD written = 0;
  return file.get() != INVALID_HANDLE_VALUE &&
         ::WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
         written == text.size();
}

bool StartedDuringUpdate(const std::u16string& markerPath, uint64_t created) {
  std::string text;
  uint64_t written = 0;
  if (!ReadMarker(markerPath, &text, &written)) return false;
  const unsigned long processId = std::strtoul(text.c_str(), nullptr, 10);
  if (text.find(kEndMark) != std::string::npos) {
    // The program the script started again is the update's own start.
    if (processId > 1 && ParentProcessId() == processId) return false;
    // Starting takes a moment before there is a process: a start just after the end stands for
    // a click made during the update. Without the script's number (so that its own start could
    // not be told) only a start made before the end counts.
    const uint64_t grace = processId > 1 ? kEndGrace : 0;
    return created != 0 && created < written + grace;
  }
  bool running = false;
  if (processId != 0) {
    const UniqueHandle process(::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE,
                                             static_cast<DWORD>(processId)));
    if (process && ::WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT) {
      // A process that has taken the number since is not the script.
      wchar_t image[MAX_PATH * 2] = {};
      DWORD length = MAX_PATH * 2;
      if (::QueryFullProcessImageNameW(process.get(), 0, image, &length)) {
        const std::u16string name = UpperCase(FromWide(image));
        running = name.size() >= 8 && name.compare(name.size() - 8, 8, u"\\CMD.EXE") == 0;
      }
    }
  }
  // A script that no longer runs and never marked its end was stopped: no update is under way.
  if (!running) ::DeleteFileW(WidePtr(markerPath));
  return running;
}

uint64_t ThisProcessCreationTime() {
  FILETIME creation = {};
  FILETIME exit = {};
  FILETIME kernel = {};
  FILETIME user = {};
  if (!::GetProcessTimes(::GetCurrentProcess(), &creation, &exit, &kernel, &user)) return 0;
  return FileTimeValue(creation);
}

UniqueHandle CreateProgramLock(const std::u16string& path) {
  return UniqueHandle(::CreateFileW(WidePtr(path), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
}

}  // namespace nomiku

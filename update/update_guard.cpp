#include "update/update_guard.h"

#include <windows.h>

#include <cstdlib>
#include <string>

#include "common/text/wide_text.h"
#include "update/file_byte_source.h"
#include "update/update_decision.h"

namespace nomiku {
namespace {

std::u16string UpperCase(std::u16string text) {
  if (!text.empty()) {
    ::CharUpperBuffW(reinterpret_cast<wchar_t*>(text.data()), static_cast<DWORD>(text.size()));
  }
  return text;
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

bool IsUpdateScriptRunning(const std::u16string& markerPath) {
  std::string text;
  if (!ReadSmallFile(markerPath, 32, &text)) return false;
  const unsigned long processId = std::strtoul(text.c_str(), nullptr, 10);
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
  if (!running) ::DeleteFileW(WidePtr(markerPath));
  return running;
}

UniqueHandle CreateProgramLock(const std::u16string& path) {
  return UniqueHandle(::CreateFileW(WidePtr(path), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
}

}  // namespace nomiku

#include "update/update_script_file.h"

#include <windows.h>

#include <string>

#include "common/rtl/ansi_code_page.h"
#include "common/rtl/environment_folders.h"
#include "common/rtl/file_system_queries.h"
#include "common/rtl/path_text.h"
#include "common/rtl/timed_file_probe.h"
#include "common/rtl/unique_handle.h"
#include "common/text/wide_text.h"

namespace nomiku {
namespace {

static_assert(kStampNotAnswered == kProbePending, "one value for a probe without an answer");

class SystemProbes : public UpdateScriptProbes {
 public:
  bool IsJapaneseUserLocale() const override { return nomiku::IsJapaneseUserLocale(); }
  bool IsSourceNewer(const std::u16string& source, const std::u16string& dest) const override {
    return nomiku::IsSourceNewer(source, dest);
  }
  bool FileExists(const std::u16string& path) const override { return nomiku::FileExists(path); }
  int32_t FileStamp(const std::u16string& path, uint32_t timeoutMs) const override {
    const int32_t result = RunTimedFileProbe(path, timeoutMs, ProbeFileAge);
    return result == kProbePending || result >= -1 ? result : -1;
  }
};

}  // namespace

const UpdateScriptProbes& SystemScriptProbes() {
  static const SystemProbes probes;
  return probes;
}

bool SaveNewScriptBytes(const std::u16string& scriptPath, const std::string& bytes) {
  bool written = false;
  {
    const UniqueHandle file(::CreateFileW(WidePtr(scriptPath), GENERIC_WRITE, 0, nullptr,
                                          CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) return false;
    DWORD count = 0;
    written =
        ::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &count, nullptr) &&
        count == bytes.size();
  }
  if (!written) ::DeleteFileW(WidePtr(scriptPath));
  return written;
}

bool ScriptFileBytes(const std::vector<std::u16string>& lines, std::string* bytes) {
  return ToConsoleCodePageExactly(JoinScriptLines(lines), bytes);
}

void RemoveLeftoverCopies(const std::vector<std::u16string>& files) {
  for (const std::u16string& file : files) {
    const std::u16string folder = ExtractFilePath(file);
    const std::u16string target = ExtractFileName(file);
    if (target.empty()) continue;
    for (const char16_t* pattern : {u".$$new*", u".$$old*"}) {
      WIN32_FIND_DATAW found = {};
      const HANDLE search = ::FindFirstFileW(WidePtr(file + pattern), &found);
      if (search == INVALID_HANDLE_VALUE) continue;
      do {
        const std::u16string name = FromWide(found.cFileName);
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
            IsLeftoverCopyName(name, target)) {
          ::DeleteFileW(WidePtr(folder + name));
        }
      } while (::FindNextFileW(search, &found));
      ::FindClose(search);
    }
  }
}

void RemoveLeftoverScripts(const std::u16string& folder) {
  WIN32_FIND_DATAW found = {};
  const HANDLE search = ::FindFirstFileW(WidePtr(folder + u"$$update*.bat"), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::u16string name = FromWide(found.cFileName);
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && IsProtectedScriptName(name)) {
      ::DeleteFileW(WidePtr(folder + name));
    }
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
}

}  // namespace nomiku

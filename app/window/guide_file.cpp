#include "app/window/guide_file.h"

#include <shellapi.h>

#include "common/product_names_text.h"
#include "common/rtl/file_system_queries.h"
#include "common/rtl/path_text.h"
#include "common/rtl/settings_file_path.h"
#include "common/rtl/system_function.h"
#include "common/text/wide_text.h"

namespace nomiku {
namespace {

constexpr char16_t kMessageCaption[] = u"Nomiku";

void ShowGuideMessage(HWND owner, const std::u16string& text) {
  MessageBoxW(owner, WidePtr(text), WidePtr(std::u16string(kMessageCaption)),
              MB_OK | MB_ICONWARNING);
}

}  // namespace

std::u16string GuideFilePath() {
  return IncludeTrailingBackslash(ExtractFileDir(GetProgramPath())) + kGuideFileName;
}

void OpenGuideFile(HWND owner) {
  const std::u16string path = GuideFilePath();
  if (!FileExists(path)) {
    ShowGuideMessage(owner,
                     u"説明書 " + std::u16string(kGuideFileName) + u" が見つかりません。\n" + path);
    return;
  }
  static const auto shell_execute =
      SystemFunction<decltype(&::ShellExecuteW)>(L"shell32.dll", "ShellExecuteW");
  auto opened = [](HINSTANCE result) { return reinterpret_cast<INT_PTR>(result) > 32; };
  const std::u16string folder = ExtractFileDir(path);
  // With the program the system has for text files; where none is set, with Notepad, which every
  // Windows has.
  if (shell_execute &&
      (opened(
           shell_execute(owner, L"open", WidePtr(path), nullptr, WidePtr(folder), SW_SHOWNORMAL)) ||
       opened(shell_execute(owner, nullptr, L"notepad.exe", WidePtr(u"\"" + path + u"\""),
                            WidePtr(folder), SW_SHOWNORMAL))))
    return;
  ShowGuideMessage(owner,
                   u"説明書 " + std::u16string(kGuideFileName) + u" を開けません。\n" + path);
}

}  // namespace nomiku

#include "update/update_decision.h"

#include "common/rtl/packed_file_stamp.h"
#include "common/rtl/path_text.h"

namespace nomiku {

bool IsDriveLetterPath(const std::u16string& path) { return path.find(u':') == 1; }

bool IsPackageLibraryNewer(int32_t packageStamp, int32_t installedStamp) {
  return packageStamp > 0 && IsStampNewerBy(packageStamp, installedStamp, kUpdateNewerMargin);
}

bool IsPackageProgramNewer(int32_t packageStamp, int32_t installedStamp) {
  return IsStampNewerBy(packageStamp, installedStamp, kUpdateNewerMargin);
}

bool IsProtectedInstallation(const std::u16string& programFolder, const std::u16string& library,
                             const std::u16string& programFiles,
                             const std::u16string& programFilesX86,
                             const std::u16string& windowsFolder) {
  return StartsWithText(programFolder, programFiles) ||
         StartsWithText(programFolder, programFilesX86) || StartsWithText(library, windowsFolder);
}

std::u16string UpdateConfirmationText(const std::u16string& programFileName) {
  return programFileName +
         u" の最新バージョンがリリースされています。\n\n[OK] でRavelleサーバーからコピーします。\n"
         u"(ユーザーアカウント制御ウインドウが開きます。)";
}

}  // namespace nomiku

#include "update/update_decision.h"

#include <string>

#include "common/rtl/packed_file_stamp.h"
#include "common/rtl/path_text.h"
#include "common/text/decimal_text.h"
#include "common/text/hex_text.h"

namespace nomiku {

// "C:\A" gives position 1; a share path such as "\\srv\a" has no colon and gives npos. The caller
// relies on this before it takes the first character as the drive letter.
bool IsDriveLetterPath(const std::u16string& path) { return path.find(u':') == 1; }

bool IsPackageLibraryNewer(int32_t packageStamp, int32_t installedStamp) {
  return packageStamp > 0 && IsStampNewerBy(packageStamp, installedStamp, kUpdateNewerMargin);
}

bool IsPackageProgramNewer(int32_t packageStamp, int32_t installedStamp) {
  return IsStampNewerBy(packageStamp, installedStamp, kUpdateNewerMargin);
}

bool IsProtectedInstallation(const std::u16string& programFolder, const std::u16string& library,
                             const std::vector<std::u16string>& programFilesFolders,
                             const std::u16string& windowsFolder) {
  for (const std::u16string& programFiles : programFilesFolders) {
    if (StartsWithText(programFolder, programFiles)) return true;
  }
  return StartsWithText(library, windowsFolder);
}

UpdateLaunch ChooseUpdateLaunch(bool uacEnabled, bool protectedFolder, bool folderWritable) {
  if (uacEnabled) {
    // The || binds tighter than ?:, so an unprotected but unwritable folder also gives kElevated.
    return protectedFolder || !folderWritable ? UpdateLaunch::kElevated : UpdateLaunch::kDirect;
  }
  return folderWritable ? UpdateLaunch::kDirect : UpdateLaunch::kNone;
}

std::u16string UpdateAttemptRecord(const std::u16string& programPath,
                                   const std::u16string& packageProgram,
                                   int32_t packageProgramStamp, int32_t packageLibraryStamp,
                                   int32_t installedProgramStamp, int32_t installedLibraryStamp,
                                   int32_t manifestStamp) {
  return programPath + u"\n" + packageProgram + u"\n" + DecimalText(packageProgramStamp) + u" " +
         DecimalText(packageLibraryStamp) + u" " + DecimalText(installedProgramStamp) + u" " +
         DecimalText(installedLibraryStamp) + u" " + DecimalText(manifestStamp) + u"\n";
}

std::u16string PathHashText(const std::u16string& programPath) {
  uint32_t hash = 2166136261u;  // 32-bit FNV-1a over the UTF-16 code units
  for (const char16_t unit : programPath) {
    hash = (hash ^ (unit & 0xFFu)) * 16777619u;
    hash = (hash ^ (unit >> 8)) * 16777619u;
  }
  return HexText(hash);
}

std::u16string UpdateAttemptBaseName(const std::u16string& programPath) {
  return u"$$updateAttempt" + PathHashText(programPath);
}

std::u16string UpdateAttemptFileName(const std::u16string& programPath) {
  return UpdateAttemptBaseName(programPath) + u".txt";
}

MarkerVerdict JudgeScriptMarker(const ScriptMarkerFacts& marker, const ScriptProcessFacts& process,
                                uint64_t startCreated, uint64_t now, bool startedByScript) {
  // File-time units of 100 ns.
  constexpr uint64_t kSecond = 10000000;
  // Starting takes a moment before there is a process: a start just after the end stands for a
  // click made during the update.
  constexpr uint64_t kEndGrace = 2 * kSecond;
  // Clocks of the machine and of the file system may differ by a little.
  constexpr uint64_t kClockSlack = 2 * kSecond;
  if (marker.ended) {
    if (marker.endWritten > now + kClockSlack) return MarkerVerdict::kStale;
    if (startedByScript) return MarkerVerdict::kNoUpdate;
    // Without the script's number (so that its own start could not be told) only a start made
    // before the end counts.
    const uint64_t grace = marker.processId > 1 ? kEndGrace : 0;
    return startCreated != 0 && startCreated < marker.endWritten + grace ? MarkerVerdict::kUnderWay
                                                                         : MarkerVerdict::kNoUpdate;
  }
  const bool sameScript = process.running && process.isInterpreter && marker.processCreated != 0 &&
                          process.created == marker.processCreated;
  return sameScript ? MarkerVerdict::kUnderWay : MarkerVerdict::kStale;
}

std::u16string UpdateFailureText(const std::u16string& programFileName, const std::string& reason) {
  std::u16string why = u"更新スクリプトが途中で止まりました。";
  if (reason == "wait") {
    why = u"プログラムが終了しなかったため、ファイルを置き換えられませんでした。";
  } else if (reason == "write") {
    why = u"プログラムのフォルダーに書き込めませんでした。";
  } else if (reason == "replace") {
    why = u"ファイルが使用中のため置き換えられませんでした。";
  } else if (reason == "verify") {
    why = u"更新パッケージの検証に失敗しました。";
  } else if (reason == "path-too-long") {
    why = u"プログラムまたは一時フォルダーのパスが長すぎます。";
  } else if (reason == "temp-folder-percent") {
    why = u"一時フォルダー (TEMP) のパスに「%」が含まれています。";
  }
  return programFileName + u" の更新に失敗しました。\n\n理由: " + why +
         u"\n\n以前のバージョンのまま起動します。";
}

std::u16string UpdateConfirmationText(const std::u16string& programFileName) {
  return programFileName +
         u" の最新バージョンがリリースされています。\n\n[OK] でRavelleサーバーからコピーします。\n"
         u"(ユーザーアカウント制御ウインドウが開きます。)";
}

}  // namespace nomiku

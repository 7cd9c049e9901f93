/*
 * Turns the outcome of saving or reading the settings file into text for the user, in Japanese or
 * English by a flag. A failed save yields a headline, the path and the reason, then the error
 * number if there is one. A start notice is chosen by the state the file was found in and is empty
 * when nothing needs saying. Both take their reason sentence from the same lookup by error kind,
 * and no state is kept between calls.
 */
#include "app/core/settings_save_message.h"

#include "common/text/decimal_text.h"

namespace nomiku {

namespace {

using platform_file::FileErrorKind;

// Both members point at string literals, which live as long as the program, so a Reason can be
// copied freely and has nothing to free.
struct Reason {
  const char16_t* english;
  const char16_t* japanese;
};

Reason ReasonOf(FileErrorKind kind) {
  // The switch has no default, so a compiler that checks enum switches can point out a kind that
  // was added without a sentence.
  switch (kind) {
    case FileErrorKind::kDiskFull:
      return {u"The disk is full.", u"ディスクの空き容量が足りません。"};
    case FileErrorKind::kReadOnly:
      return {u"The file is read-only.", u"ファイルが読み取り専用です。"};
    case FileErrorKind::kReadOnlyMedium:
      return {u"The disk is write-protected (a read-only medium).",
              u"ディスクが書き込み禁止です（読み取り専用のメディア）。"};
    case FileErrorKind::kBackupFailed:
      return {u"The backup of the previous settings could not be made.",
              u"以前の設定のバックアップを作成できませんでした。"};
    case FileErrorKind::kLockTimeout:
      return {u"Another Nomiku window is still saving the file.",
              u"別の Nomiku ウィンドウがファイルを保存中です。"};
    case FileErrorKind::kAccessDenied:
      return {u"Access is denied.", u"アクセスが拒否されました。"};
    case FileErrorKind::kLocked:
      return {u"The file is in use by another program.", u"ファイルが別のプログラムで使用中です。"};
    case FileErrorKind::kNotAFile:
      return {u"A folder is in the place of the file.", u"ファイルの場所にフォルダーがあります。"};
    case FileErrorKind::kNoFolder:
      return {u"The folder does not exist.", u"フォルダーが見つかりません。"};
    case FileErrorKind::kUnreadable:
      return {u"The file cannot be read.", u"ファイルを読み込めません。"};
    case FileErrorKind::kNone:
    case FileErrorKind::kOther:
      break;
  }
  return {u"The file cannot be written.", u"ファイルに書き込めません。"};
}

}  // namespace

std::u16string SettingsSaveFailureText(const std::u16string& path,
                                       const platform_file::FileError& error, bool japanese) {
  const Reason reason = ReasonOf(error.kind);
  std::u16string text =
      japanese ? u"設定を保存できませんでした。\n\n" + path + u"\n\n" + reason.japanese
               : u"The settings could not be saved.\n\n" + path + u"\n\n" + reason.english;
  // A code of 0 adds nothing. Code 5 ends the English text with " (error 5)"; the Japanese form
  // has full-width brackets and no blank before them.
  if (error.code != 0) {
    text += japanese ? u"（エラー " + DecimalText(error.code) + u"）"
                     : u" (error " + DecimalText(error.code) + u")";
  }
  return text;
}

std::u16string SettingsStartNoticeText(const std::u16string& path, MemIniFile::StartState state,
                                       const platform_file::FileError& error, bool japanese) {
  // Asked of MemIniFile rather than put together here, so that the message names the paths that
  // class derives from the same `path`.
  const std::u16string backup = MemIniFile::BackupPath(path);
  const std::u16string damaged = MemIniFile::DamagedPath(path);
  switch (state) {
    case MemIniFile::StartState::kRecoveredFromBackup:
      return japanese ? u"設定ファイルが壊れていたため、バックアップから読み込みました。\n\n" +
                            path + u"\n  ← " + backup + u"\n\n壊れたファイルは " + damaged +
                            u" として残してあります。"
                      : u"The settings file was damaged; the settings were read from its "
                        u"backup.\n\n" +
                            path + u"\n  <- " + backup + u"\n\nThe damaged file is kept as " +
                            damaged + u".";
    case MemIniFile::StartState::kDamagedWithoutBackup:
      return japanese ? u"設定ファイルが壊れています。読み取れた設定だけで開始します。\n\n" + path +
                            u"\n\n壊れたファイルは " + damaged + u" として残してあります。"
                      : u"The settings file is damaged and has no whole backup; Nomiku starts "
                        u"with what could be read.\n\n" +
                            path + u"\n\nThe damaged file is kept as " + damaged + u".";
    // The one state that looks at `error`; it uses the kind only, so no error number appears here.
    case MemIniFile::StartState::kUnreadable: {
      const Reason reason = ReasonOf(error.kind);
      return japanese ? u"設定ファイルを読み込めませんでした。既定の設定で開始し、このウィンドウで"
                        u"変更した設定だけを保存します。\n\n" +
                            path + u"\n\n" + reason.japanese
                      : u"The settings file could not be read. Nomiku starts with the default "
                        u"settings and saves only what is changed in this window.\n\n" +
                            path + u"\n\n" + reason.english;
    }
    case MemIniFile::StartState::kRead:
    case MemIniFile::StartState::kMissing:
      break;
  }
  return {};
}

// Takes no language flag; the count goes in as it is, 0 included.
std::u16string DeleteAllQuestionText(size_t count) {
  return u"ユーザ定義定数 " + DecimalText(count) + u" 件をすべて削除しますか？";
}

}  // namespace nomiku

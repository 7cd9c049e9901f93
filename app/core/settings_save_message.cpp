#include "app/core/settings_save_message.h"

#include "common/text/decimal_text.h"

namespace nomiku {

namespace {

using platform_file::FileErrorKind;

struct Reason {
  const char16_t* english;
  const char16_t* japanese;
};

Reason ReasonOf(FileErrorKind kind) {
  switch (kind) {
    case FileErrorKind::kDiskFull:
      return {u"The disk is full.", u"ディスクの空き容量が足りません。"};
    case FileErrorKind::kReadOnly:
      return {u"The file is read-only.", u"ファイルが読み取り専用です。"};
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
  if (error.code != 0) {
    text += japanese ? u"（エラー " + DecimalText(error.code) + u"）"
                     : u" (error " + DecimalText(error.code) + u")";
  }
  return text;
}

}  // namespace nomiku

/*
 * Checks the texts shown when the settings file cannot be saved or is found damaged at start, in
 * English and Japanese. The failure and notice texts are searched for fragments, so the wording
 * around them can change as long as the reason and the path remain. The last argument of these
 * functions picks the language: false for English, true for Japanese.
 */
#include "app/core/settings_save_message.h"

#include <gtest/gtest.h>

#include <string>

#include "common/text/wide_text.h"

namespace nomiku {
namespace {

using platform_file::FileErrorKind;

TEST(SettingsMessageTest, FailureNamesTheRealReasonInEitherLanguage) {
  const struct {
    FileErrorKind kind;
    const char16_t* english;
    const char16_t* japanese;
  } cases[] = {
      {FileErrorKind::kLocked, u"in use by another program", u"別のプログラムで使用中"},
      {FileErrorKind::kReadOnlyMedium, u"write-protected", u"書き込み禁止"},
      {FileErrorKind::kLockTimeout, u"still saving", u"保存中"},
      {FileErrorKind::kBackupFailed, u"backup", u"バックアップ"},
  };
  for (const auto& c : cases) {
    const std::u16string english =
        SettingsSaveFailureText(u"C:\\s\\Nomiku.ini", {c.kind, 5}, false);
    const std::u16string japanese =
        SettingsSaveFailureText(u"C:\\s\\Nomiku.ini", {c.kind, 5}, true);
    EXPECT_NE(english.find(c.english), std::u16string::npos) << ToUtf8(english);
    EXPECT_NE(japanese.find(c.japanese), std::u16string::npos) << ToUtf8(japanese);
    EXPECT_NE(japanese.find(u"C:\\s\\Nomiku.ini"), std::u16string::npos);
  }
}

TEST(SettingsMessageTest, StartNoticeNamesTheDamagedFileAndItsBackup) {
  const std::u16string path = u"C:\\s\\Nomiku.ini";
  for (bool japanese : {false, true}) {
    const std::u16string text =
        SettingsStartNoticeText(path, MemIniFile::StartState::kRecoveredFromBackup, {}, japanese);
    // The newline after the path shows that the damaged file itself is named. A bare search for
    // the path would also match inside the ".bak" and ".damaged" names.
    EXPECT_NE(text.find(path + u"\n"), std::u16string::npos) << ToUtf8(text);
    EXPECT_NE(text.find(path + u".bak"), std::u16string::npos);
    EXPECT_NE(text.find(path + u".damaged"), std::u16string::npos);
    // An empty text means there is nothing to tell: the file was read normally, or does not exist
    // yet.
    EXPECT_TRUE(SettingsStartNoticeText(path, MemIniFile::StartState::kRead, {}, japanese).empty());
    EXPECT_TRUE(
        SettingsStartNoticeText(path, MemIniFile::StartState::kMissing, {}, japanese).empty());
    EXPECT_NE(SettingsStartNoticeText(path, MemIniFile::StartState::kUnreadable,
                                      {FileErrorKind::kLocked, 32}, japanese)
                  .find(path),
              std::u16string::npos);
  }
  EXPECT_EQ(DeleteAllQuestionText(12), u"ユーザ定義定数 12 件をすべて削除しますか？");
}

}  // namespace
}  // namespace nomiku

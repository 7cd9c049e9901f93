#include "app/window/settings_saving.h"

#include "app/core/settings_save_message.h"
#include "app/core/user_value_list.h"
#include "app/core/user_value_merge.h"
#include "common/rtl/environment_folders.h"
#include "common/settings/mem_ini_file.h"
#include "common/vcl/timed_message_dialog.h"

namespace nomiku {

namespace {

constexpr int kRetryResult = kButtonModalResults[mbRetry];
constexpr int kYesResult = kButtonModalResults[mbYes];

}  // namespace

bool SettingsSaving::AskRetry(HWND owner) const {
  const bool japanese = IsJapaneseUserLocale();
  const std::u16string text =
      SettingsSaveFailureText(settings_.FileName(), settings_.LastError(), japanese);
  return ShowTimedMessageDialog(text, mtError, MsgDlgButtons({mbRetry, mbCancel}), mbRetry, owner,
                                0, false, japanese) == kRetryResult;
}

void SettingsSaving::SaveValues(HWND owner) {
  if (values_.changes().empty()) return;
  bool asked = false;
  while (!SaveUserValuesMerged(settings_, values_)) {
    if (failure_shown_ && !asked) return;
    failure_shown_ = true;
    asked = true;
    if (!AskRetry(owner)) return;
  }
  failure_shown_ = false;
}

bool SettingsSaving::SaveAll(HWND owner, const std::function<void(MemIniFile&)>& window_settings) {
  while (!SaveUserValuesMerged(settings_, values_, window_settings)) {
    if (!AskRetry(owner)) return false;
  }
  failure_shown_ = false;
  return true;
}

void SettingsSaving::ShowStartNotice(HWND owner) const {
  const bool japanese = IsJapaneseUserLocale();
  const std::u16string text = SettingsStartNoticeText(settings_.FileName(), settings_.start_state(),
                                                      settings_.LastError(), japanese);
  if (text.empty()) return;
  ShowTimedMessageDialog(text, mtWarning, MsgDlgButtons({mbOK}), mbOK, owner, 0, false, japanese);
}

bool SettingsSaving::ConfirmDeleteAll(HWND owner, size_t count) {
  return ShowTimedMessageDialog(DeleteAllQuestionText(count), mtConfirmation,
                                MsgDlgButtons({mbYes, mbNo}), mbNo, owner, 0, false,
                                true) == kYesResult;
}

}  // namespace nomiku

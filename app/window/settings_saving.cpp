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

}  // namespace

bool SettingsSaving::AskRetry(HWND owner) const {
  const std::u16string text =
      SettingsSaveFailureText(settings_.FileName(), settings_.LastError(), IsJapaneseUserLocale());
  return ShowTimedMessageDialog(text, mtError, MsgDlgButtons({mbRetry, mbCancel}), mbRetry, owner,
                                0, false) == kRetryResult;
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

void SettingsSaving::SaveAll(HWND owner, const std::function<void(MemIniFile&)>& window_settings) {
  while (!SaveUserValuesMerged(settings_, values_, window_settings)) {
    if (!AskRetry(owner)) return;
  }
  failure_shown_ = false;
}

}  // namespace nomiku

// Saving the settings from the main window: the values when they change, everything at close,
// the question that follows a failed save, and what the window says about the file at start.
#ifndef NOMIKU_APP_WINDOW_SETTINGS_SAVING_H_
#define NOMIKU_APP_WINDOW_SETTINGS_SAVING_H_

#include <windows.h>

#include <cstddef>
#include <functional>

namespace nomiku {

class MemIniFile;
class UserValueList;

class SettingsSaving {
 public:
  // `settings` and `values` must outlive this object.
  SettingsSaving(MemIniFile& settings, UserValueList& values)
      : settings_(settings), values_(values) {}

  // After the list changed: saves its changes into the file as it is now. The first failure
  // asks "Retry" or "Cancel"; later failures stay quiet until a save succeeds again (the close
  // tries once more). A change that could not be saved stays pending for the next save.
  void SaveValues(HWND owner);
  // At close: the values and the window's own settings (`window_settings`); a failure asks
  // "Retry" or "Cancel" until the save succeeds or the user cancels it. False when cancelled.
  bool SaveAll(HWND owner, const std::function<void(MemIniFile&)>& window_settings);

  // Once, when the window is shown: says so when the file was damaged (and the settings came
  // from its backup) or could not be read.
  void ShowStartNotice(HWND owner) const;

  // The question before "すべて削除" (default "いいえ"); true for "はい".
  static bool ConfirmDeleteAll(HWND owner, size_t count);

 private:
  // True when the user asks to try again.
  bool AskRetry(HWND owner) const;

  MemIniFile& settings_;
  UserValueList& values_;
  bool failure_shown_ = false;
};

}  // namespace nomiku

#endif  // NOMIKU_APP_WINDOW_SETTINGS_SAVING_H_

#include "app/window/startup.h"

#include <windows.h>

#include <memory>
#include <string>

#include "app/core/stored_user_values.h"
#include "app/window/form_main.h"
#include "common/product_names_text.h"
#include "common/rtl/commonfuncrtl.h"
#include "common/settings/mem_ini_file.h"
#include "common/vcl/theme.h"
#include "engine/include/vexal.h"
#include "update/commonfuncindy.h"
#include "winui/application.h"
#include "winui/message_dialog.h"

namespace nomiku {
namespace {

constexpr char kEvalExport[] = "VexalEvalW";
constexpr char kEvalExExport[] = "VexalEvalExW";
constexpr char kErrorTextExport[] = "VexalErrorTextW";

// The export `name` of `module` as a function of type F (null when the library lacks it).
template <typename F>
F BindExport(HMODULE module, const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// Releases the library when start-up ends, however it ends.
struct LibraryHandle {
  HMODULE module = nullptr;
  ~LibraryHandle() {
    if (module) FreeLibrary(module);
  }
};

// The settings store on the per-user path. If the path cannot be resolved (the shared settings
// file exists but cannot be read), the program goes on with defaults in a store that has no
// file, so that nothing on disk is overwritten.
std::unique_ptr<MemIniFile> OpenSettings() {
  std::u16string path;
  try {
    path = GetSettingsFilePath(false, kMakerFolder, false);
  } catch (...) {
    path.clear();
  }
  // A cut last line in the list's section is a save cut off in the middle.
  return std::make_unique<MemIniFile>(path,
                                      MemIniFile::DamageCheck{std::u16string(kUserValueSection)});
}

}  // namespace

int RunNomiku() {
  // Started by an elevated update script to check its copies (before it binds any library).
  const int verification = RunRequestedCopyVerification();
  if (verification >= 0) return verification;

  // Step 1: bind the expression library.
  LibraryHandle library;
  ExcludeCurrentFolderFromLibrarySearch();
  library.module = LoadProgramLibrary(kLibraryFileName);
  if (!library.module) {
    winui::ShowErrorMessage(std::u16string(kProgramFileName) +
                            u" can't start process!!\nCan't find '" + kLibraryFileName + u"'.");
    return kExitLibraryMissing;
  }
  VexalEntryPoints vexal;
  vexal.evaluate = BindExport<VexalEvalWFunc>(library.module, kEvalExport);
  if (!vexal.evaluate) {
    FreeLibrary(library.module);
    library.module = nullptr;
    winui::ShowErrorMessage(std::u16string(kProgramFileName) + u" can't start process!!\n'" +
                            kLibraryFileName + u"' is not correct.\nGet new version.");
    return kExitLibraryMissing;
  }
  // The diagnostic entry points, where the library has them.
  vexal.evaluate_ex = BindExport<VexalEvalExWFunc>(library.module, kEvalExExport);
  vexal.error_text = BindExport<VexalErrorTextWFunc>(library.module, kErrorTextExport);

  // Step 2: the self-update check; once it has started the replacement of the program, the
  // program must end at once and touch nothing more. A check that fails with an exception
  // counts as "no update": the program starts as it is.
  bool update_started = false;
  try {
    update_started = CheckAndStartUpdate(kUpdatePackageFolder, true, true);
  } catch (...) {
    update_started = false;
  }
  if (update_started) return kExitUpdateStarted;

  // Step 3: the settings store.
  std::unique_ptr<MemIniFile> settings = OpenSettings();

  // Steps 4 to 7, guarded: an exception is shown and the program still ends normally.
  winui::TApplication& application = winui::Application();
  bool settings_saved = true;
  try {
    application.Initialize();
    application.SetTitle(u"Nomiku");
    ApplyTheme(settings->ReadInteger(u"Theme", u"ThemeID", 0), u"", u"");
    TFormMain form(*settings, vexal);
    application.SetMainForm(&form);
    application.Run();
    application.SetMainForm(nullptr);
    settings_saved = form.SettingsSaved();
  } catch (...) {
    application.SetMainForm(nullptr);
    application.ShowCurrentException();
  }

  // Step 8: the store and the library are released on the way out.
  settings.reset();
  return settings_saved ? kExitNormal : kExitSettingsNotSaved;
}

}  // namespace nomiku

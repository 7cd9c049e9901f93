// What the machine's registry says of the installation: the program-files folders and the
// installer's uninstall entry.
#ifndef NOMIKU_UPDATE_INSTALLATION_REGISTRY_H_
#define NOMIKU_UPDATE_INSTALLATION_REGISTRY_H_

#include <string>

namespace nomiku {

// The installer's uninstall entry, below HKEY_LOCAL_MACHINE (32-bit view).
inline constexpr wchar_t kUninstallKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Nomiku";

// Whether the installation lies below a program-files folder (of the program's own registry view
// or of the 64-bit one) or its library below the Windows folder. Tells the user when neither
// view's key can be opened.
bool IsProtectedFolder(const std::u16string& exePath, const std::u16string& localDll);
// Whether the installer's uninstall entry (32-bit view, as the installer writes it) belongs to
// this installation.
bool HasUninstallEntry(const std::u16string& exePath);

}  // namespace nomiku

#endif  // NOMIKU_UPDATE_INSTALLATION_REGISTRY_H_

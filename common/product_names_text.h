// The product's names as the program's code uses them: the files it installs and replaces, the
// folders of its settings and of its update package. Each is written once, in
// cmake/product_names.cmake, from which the build makes product_names.h.
#ifndef NOMIKU_COMMON_PRODUCT_NAMES_TEXT_H_
#define NOMIKU_COMMON_PRODUCT_NAMES_TEXT_H_

#include "product_names.h"

namespace nomiku {

// The program's file and its expression library's, as installed and as on the update share.
inline constexpr char16_t kProgramFileName[] = u"" NOMIKU_PROGRAM_FILE;
inline constexpr char16_t kLibraryFileName[] = u"" NOMIKU_LIBRARY_FILE;
// The user guide beside the program.
inline constexpr char16_t kGuideFileName[] = u"" NOMIKU_GUIDE_FILE;
// The signed release manifest in the update package.
inline constexpr char16_t kManifestFileName[] = u"" NOMIKU_MANIFEST_FILE;
// The maker's folder (of the settings under APPDATA, of the shared state under ProgramData) and
// the update package's folder on the share, each ending with "\".
inline constexpr char16_t kMakerFolder[] = u"" NOMIKU_MAKER_FOLDER "\\";
inline constexpr char16_t kUpdatePackageFolder[] = u"" NOMIKU_UPDATE_PACKAGE_FOLDER "\\";

}  // namespace nomiku

#endif  // NOMIKU_COMMON_PRODUCT_NAMES_TEXT_H_

// The stamp and folder decisions of the update check.
#include <gtest/gtest.h>

#include "update/update_decision.h"

namespace nomiku {
namespace {

TEST(UpdateDecisionTest, ProgramNewerByThirtyPackedUnits) {
  EXPECT_TRUE(IsPackageProgramNewer(1030, 1000));
  EXPECT_FALSE(IsPackageProgramNewer(1029, 1000));
  // A local program without a stamp counts as older than a package program of 29 or more.
  EXPECT_TRUE(IsPackageProgramNewer(29, -1));
  EXPECT_FALSE(IsPackageProgramNewer(28, -1));
}

TEST(UpdateDecisionTest, LibraryNewerOnlyWithAPackageStamp) {
  EXPECT_TRUE(IsPackageLibraryNewer(1030, 1000));
  EXPECT_FALSE(IsPackageLibraryNewer(1029, 1000));
  EXPECT_TRUE(IsPackageLibraryNewer(5000, -1));  // not installed or not found
  EXPECT_FALSE(IsPackageLibraryNewer(0, -1));
  EXPECT_FALSE(IsPackageLibraryNewer(-1, -1));
}

TEST(UpdateDecisionTest, DriveLetterPaths) {
  EXPECT_TRUE(IsDriveLetterPath(u"C:\\Calc\\Nomiku.exe"));
  EXPECT_FALSE(IsDriveLetterPath(u"\\\\srv\\apps\\Nomiku.exe"));
  EXPECT_FALSE(IsDriveLetterPath(u"\\\\?\\C:\\Nomiku.exe"));
  EXPECT_FALSE(IsDriveLetterPath(u"Nomiku.exe"));
}

TEST(UpdateDecisionTest, ProtectedFolders) {
  const std::u16string pf = u"C:\\PROGRAM FILES";
  const std::u16string pf86 = u"C:\\PROGRAM FILES (X86)";
  const std::u16string win = u"C:\\WINDOWS\\";
  struct Case {
    std::u16string folder, library;
    bool isProtected;
  };
  const Case cases[] = {
      {u"C:\\PROGRAM FILES\\CALC", u"", true},
      {u"C:\\PROGRAM FILES (X86)\\CALC", u"", true},
      {u"C:\\PROGRAM FILES2\\CALC", u"", true},  // no separator check after the prefix
      {u"C:\\CALC", u"C:\\CALC\\VEXAL.DLL", false},
      {u"C:\\CALC", u"C:\\WINDOWS\\SYSTEM32\\VEXAL.DLL", true},
      {u"D:\\PROGRAM FILES\\CALC", u"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsProtectedInstallation(c.folder, c.library, pf, pf86, win), c.isProtected);
  }
  // Empty folders (registry key not readable) never match.
  EXPECT_FALSE(IsProtectedInstallation(u"C:\\CALC", u"C:\\CALC\\VEXAL.DLL", u"", u"", win));
}

TEST(UpdateDecisionTest, ConfirmationQuestion) {
  EXPECT_EQ(UpdateConfirmationText(u"Nomiku.exe"),
            u"Nomiku.exe の最新バージョンがリリースされています。\n\n[OK] "
            u"でRavelleサーバーからコピーします。\n(ユーザーアカウント制御ウインドウが開きます。)");
}

}  // namespace
}  // namespace nomiku

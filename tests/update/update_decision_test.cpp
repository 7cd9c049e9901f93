// The stamp and folder decisions of the update check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "update/update_decision.h"

namespace nomiku {
namespace {

// The threshold is inclusive: 1030 - 1000 = 30 counts as newer, while 1029 - 1000 = 29 does not.
TEST(UpdateDecisionTest, ProgramNewerByThirtyPackedUnits) {
  EXPECT_TRUE(IsPackageProgramNewer(1030, 1000));
  EXPECT_FALSE(IsPackageProgramNewer(1029, 1000));
  // A local program without a stamp counts as older than a package program of 29 or more.
  EXPECT_TRUE(IsPackageProgramNewer(29, -1));
  // The missing stamp enters the sum as -1, so 28 - (-1) = 29 stays one short of 30, while 29 -
  // (-1) just reaches it.
  EXPECT_FALSE(IsPackageProgramNewer(28, -1));
}

TEST(UpdateDecisionTest, LibraryNewerOnlyWithAPackageStamp) {
  EXPECT_TRUE(IsPackageLibraryNewer(1030, 1000));
  EXPECT_FALSE(IsPackageLibraryNewer(1029, 1000));
  EXPECT_TRUE(IsPackageLibraryNewer(5000, -1));  // not installed or not found
  // A missing local library is no reason to copy unless the package has a real stamp: 0 and -1 are
  // both refused here.
  EXPECT_FALSE(IsPackageLibraryNewer(0, -1));
  EXPECT_FALSE(IsPackageLibraryNewer(-1, -1));
}

TEST(UpdateDecisionTest, DriveLetterPaths) {
  EXPECT_TRUE(IsDriveLetterPath(u"C:\\Calc\\Nomiku.exe"));
  EXPECT_FALSE(IsDriveLetterPath(u"\\\\srv\\apps\\Nomiku.exe"));
  // This path holds a drive letter too, but not at its start, so it is refused like a network
  // path.
  EXPECT_FALSE(IsDriveLetterPath(u"\\\\?\\C:\\Nomiku.exe"));
  EXPECT_FALSE(IsDriveLetterPath(u"Nomiku.exe"));
}

TEST(UpdateDecisionTest, ProtectedFolders) {
  const std::u16string pf = u"C:\\PROGRAM FILES";
  const std::u16string pf86 = u"C:\\PROGRAM FILES (X86)";
  // The Windows folder ends with a backslash and the program folders do not. That is why
  // "C:\PROGRAM FILES2" below matches as a prefix. Names are compared in upper case throughout
  // these cases.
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
    EXPECT_EQ(IsProtectedInstallation(c.folder, c.library, {pf, pf86}, win), c.isProtected);
  }
  // Empty folders (registry key not readable) never match.
  EXPECT_FALSE(IsProtectedInstallation(u"C:\\CALC", u"C:\\CALC\\VEXAL.DLL", {u"", u""}, win));
  // A 32-bit program on 64-bit Windows reads "C:\Program Files (x86)" in its own registry view;
  // the 64-bit view's folder still counts.
  EXPECT_TRUE(
      IsProtectedInstallation(u"C:\\PROGRAM FILES\\CALC", u"", {pf86, pf86, pf, pf86, pf}, win));
}

// Without account control, writability alone decides between a direct start and none. With it, a
// direct start needs a folder that is both writable and unprotected; the other three combinations
// ask for elevation.
TEST(UpdateDecisionTest, LaunchFollowsAccountControlAndWritability) {
  const struct {
    bool uac, protectedFolder, writable;
    UpdateLaunch launch;
  } cases[] = {
      {false, false, true, UpdateLaunch::kDirect},   {false, true, true, UpdateLaunch::kDirect},
      {false, false, false, UpdateLaunch::kNone},    {false, true, false, UpdateLaunch::kNone},
      {true, false, true, UpdateLaunch::kDirect},    {true, true, true, UpdateLaunch::kElevated},
      {true, false, false, UpdateLaunch::kElevated}, {true, true, false, UpdateLaunch::kElevated},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ChooseUpdateLaunch(c.uac, c.protectedFolder, c.writable), c.launch)
        << c.uac << c.protectedFolder << c.writable;
  }
}

TEST(UpdateDecisionTest, AttemptRecordChangesWithEveryStamp) {
  const std::u16string base =
      UpdateAttemptRecord(u"C:\\CALC\\NOMIKU.EXE", u"\\\\s\\p\\Nomiku.ex$", 100, 200, 30, 40, -1);
  EXPECT_EQ(base, UpdateAttemptRecord(u"C:\\CALC\\NOMIKU.EXE", u"\\\\s\\p\\Nomiku.ex$", 100, 200,
                                      30, 40, -1));
  for (const std::u16string& other :
       {UpdateAttemptRecord(u"C:\\CALC\\NOMIKU.EXE", u"\\\\s\\p\\Nomiku.ex$", 101, 200, 30, 40, -1),
        UpdateAttemptRecord(u"C:\\CALC\\NOMIKU.EXE", u"\\\\s\\p\\Nomiku.ex$", 100, 201, 30, 40, -1),
        UpdateAttemptRecord(u"C:\\CALC\\NOMIKU.EXE", u"\\\\s\\p\\Nomiku.ex$", 100, 200, 31, 40, -1),
        UpdateAttemptRecord(u"C:\\CALC\\NOMIKU.EXE", u"\\\\s\\p\\Nomiku.ex$", 100, 200, 30, 41, -1),
        UpdateAttemptRecord(u"C:\\CALC\\NOMIKU.EXE", u"\\\\s\\p\\Nomiku.exe", 100, 200, 30, 40, -1),
        UpdateAttemptRecord(u"D:\\CALC\\NOMIKU.EXE", u"\\\\s\\p\\Nomiku.ex$", 100, 200, 30, 40, -1),
        // A manifest that appeared, or was completed, after a refused attempt.
        UpdateAttemptRecord(u"C:\\CALC\\NOMIKU.EXE", u"\\\\s\\p\\Nomiku.ex$", 100, 200, 30, 40,
                            7)}) {
    EXPECT_NE(base, other);
  }
  const std::u16string name = UpdateAttemptFileName(u"C:\\CALC\\NOMIKU.EXE");
  EXPECT_EQ(name.size(), 15u + 8u + 4u);
  EXPECT_EQ(name.substr(0, 15), u"$$updateAttempt");
  EXPECT_NE(name, UpdateAttemptFileName(u"C:\\CALC2\\NOMIKU.EXE"));
}

TEST(UpdateDecisionTest, ConfirmationQuestion) {
  EXPECT_EQ(UpdateConfirmationText(u"Nomiku.exe"),
            u"Nomiku.exe の最新バージョンがリリースされています。\n\n[OK] "
            u"でRavelleサーバーからコピーします。\n(ユーザーアカウント制御ウインドウが開きます。)");
}

TEST(UpdateDecisionTest, ScriptMarkerTable) {
  constexpr uint64_t kSecond = 10000000;  // file-time units
  constexpr uint64_t kNow = 1000000 * kSecond;
  constexpr uint64_t kScriptCreated = kNow - 30 * kSecond;
  const ScriptMarkerFacts running{4242, kScriptCreated, false, kScriptCreated};
  const ScriptProcessFacts theScript{true, kScriptCreated, true};
  const ScriptProcessFacts reused{true, kScriptCreated + kSecond, true};  // another interpreter
  const ScriptProcessFacts otherProgram{true, kScriptCreated, false};
  const ScriptProcessFacts gone{};
  const ScriptMarkerFacts ended{4242, kScriptCreated, true, kNow - 10 * kSecond};
  const ScriptMarkerFacts endedNoNumber{1, 0, true, kNow - 10 * kSecond};
  const ScriptMarkerFacts endInFuture{4242, kScriptCreated, true, kNow + 3600 * kSecond};
  const ScriptMarkerFacts noCreationTime{4242, 0, false, kScriptCreated};
  const struct {
    const char* name;
    ScriptMarkerFacts marker;
    ScriptProcessFacts process;
    uint64_t startCreated;
    bool startedByScript;
    MarkerVerdict verdict;
  } cases[] = {
      {"the script runs", running, theScript, kNow, false, MarkerVerdict::kUnderWay},
      {"its number taken by another interpreter", running, reused, kNow, false,
       MarkerVerdict::kStale},
      {"its number taken by another program", running, otherProgram, kNow, false,
       MarkerVerdict::kStale},
      {"stopped without its end mark", running, gone, kNow, false, MarkerVerdict::kStale},
      {"a marker without creation time", noCreationTime, theScript, kNow, false,
       MarkerVerdict::kStale},
      {"ended after the start", ended, gone, kNow - 20 * kSecond, false, MarkerVerdict::kUnderWay},
      {"ended just before the start", ended, gone, kNow - 9 * kSecond, false,
       MarkerVerdict::kUnderWay},
      {"ended well before the start", ended, gone, kNow, false, MarkerVerdict::kNoUpdate},
      {"the script's own restart", ended, gone, kNow - 10 * kSecond, true,
       MarkerVerdict::kNoUpdate},
      {"ended, no number: just after the end", endedNoNumber, gone, kNow - 9 * kSecond, false,
       MarkerVerdict::kNoUpdate},
      {"ended, no number: before the end", endedNoNumber, gone, kNow - 11 * kSecond, false,
       MarkerVerdict::kUnderWay},
      {"end mark in the future (clock set back)", endInFuture, gone, kNow, false,
       MarkerVerdict::kStale},
      {"end mark in the future, start before it", endInFuture, gone, kNow - 20 * kSecond, false,
       MarkerVerdict::kStale},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(JudgeScriptMarker(c.marker, c.process, c.startCreated, kNow, c.startedByScript),
              c.verdict)
        << c.name;
  }
}

TEST(UpdateDecisionTest, FailureTextsNameTheProgramAndTheReason) {
  const char* reasons[] = {"wait", "write", "replace", "path-too-long", "temp-folder-percent", ""};
  std::vector<std::u16string> texts;
  for (const char* reason : reasons) {
    const std::u16string text = UpdateFailureText(u"Nomiku.exe", reason);
    EXPECT_EQ(text.rfind(u"Nomiku.exe の更新に失敗しました。", 0), 0u) << reason;
    EXPECT_NE(text.find(u"理由: "), std::u16string::npos) << reason;
    texts.push_back(text);
  }
  // Each reason has a text of its own.
  for (size_t i = 0; i < texts.size(); ++i) {
    for (size_t j = i + 1; j < texts.size(); ++j) EXPECT_NE(texts[i], texts[j]) << i << " " << j;
  }
}

}  // namespace
}  // namespace nomiku

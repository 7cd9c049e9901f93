// The replacement script's lines: which files it replaces, how every path and parameter is
// written, and how the replacement keeps a startable installation at every moment.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/rtl/path_text.h"
#include "common/text/wide_text.h"
#include "product_names.h"
#include "update/update_script.h"

namespace nomiku {
namespace {

using Lines = std::vector<std::u16string>;

// Answers from tables; every question not in a table gets the "nothing there" answer.
class FakeProbes : public UpdateScriptProbes {
 public:
  bool japanese = false;
  // Both paths have to match the plan's spelling exactly. A pair the plan asks for under another
  // folder or name counts as not newer, so its step goes missing and the test fails.
  std::set<std::pair<std::u16string, std::u16string>> newer;  // (source, dest)
  // The program and the library count as installed by default, so their replacement gets a backup
  // step. A test that uses other folders has to replace this set.
  std::set<std::u16string> existing = {u"C:\\Calc\\" NOMIKU_PROGRAM_FILE,
                                       u"C:\\Calc\\" NOMIKU_LIBRARY_FILE};
  // Stamps by path. A path without an entry answers -1, which the plan takes as "no such file",
  // while 0 is a real stamp of a file that is there.
  std::map<std::u16string, int32_t> ages;

  bool IsJapaneseUserLocale() const override { return japanese; }
  bool IsSourceNewer(const std::u16string& source, const std::u16string& dest) const override {
    return newer.count({source, dest}) != 0;
  }
  bool FileExists(const std::u16string& path) const override { return existing.count(path) != 0; }
  int32_t FileStamp(const std::u16string& path, uint32_t timeoutMs) const override {
    // The expectation sits inside the probe, so each test whose plan asks for a stamp also checks
    // that the wait is limited to one second.
    EXPECT_EQ(timeoutMs, 1000u);
    const auto found = ages.find(path);
    return found == ages.end() ? -1 : found->second;
  }
};

// Ends with a backslash, so the tests append file names directly.
const std::u16string kPkg = u"\\\\10.0.0.1\\share\\" NOMIKU_UPDATE_PACKAGE_FOLDER "\\";

// The smallest update: the program alone, with a restart. The library, the uninstall entry and the
// restart flag stay unset, so a test changes just the fields it is about.
UpdateScriptInputs PlainInputs() {
  UpdateScriptInputs inputs;
  inputs.programPath = u"C:\\Calc\\" NOMIKU_PROGRAM_FILE;
  // The empty u"" makes the literal it joins a char16_t one, so that the macro's text can be added
  // to a std::u16string.
  inputs.packageProgram = kPkg + u"" NOMIKU_PACKAGE_PROGRAM_FILE;
  inputs.restartAfter = true;
  inputs.copyDocuments = true;
  inputs.stagingFolder = u"C:\\Temp\\$$update0001\\";
  inputs.systemFolder = u"C:\\windows\\system32";
  inputs.programLock = u"C:\\Temp\\$$update0001\\program.lock";
  inputs.scriptMarker = u"C:\\Temp\\$$updateAttemptAB.run";
  inputs.failureRecord = u"C:\\Temp\\$$updateAttemptAB.failed";
  // Ends the names of the working copies beside each target, for example ".$$new1A2B" for the new
  // file and ".$$old1A2B" for the backup.
  inputs.uniqueTag = u"1A2B";
  inputs.currentFolder = u"C:\\Work";
  // The leading blank belongs to the text: it is written directly after the closing quote of the
  // program's path.
  inputs.parameterText = u" alpha beta";
  return inputs;
}

// Runs both stages as one: the probes decide the steps, then the steps become lines. The default
// probes report nothing newer, which leaves the program as the one planned file.
Lines Build(const UpdateScriptInputs& inputs, const FakeProbes& probes = FakeProbes()) {
  return BuildUpdateScriptLines(inputs, PlanUpdateSteps(inputs, probes));
}

std::string Dump(const Lines& lines) {
  std::string text;
  for (const auto& line : lines) text += ToUtf8(line) + "\n";
  return text;
}

// "call :REPLACE" runs the replacement as a subroutine, and "goto :EOF" at its end returns to the
// line that writes the marker. The restart therefore comes after the replacement whether it
// succeeded or failed, since each failure label also goes through CLEAN to that return.
TEST(UpdateScriptTest, WholeScriptForProgramAndLibrary) {
  UpdateScriptInputs inputs = PlainInputs();
  // With the library newer there are two files to replace, the smallest case that shows their
  // order: the library goes first and the program last. A failure at the program then has to undo
  // the library, which is what UNDO1 does before it falls through to UNDO0.
  inputs.libraryNewer = true;
  inputs.installedLibrary = u"C:\\Calc\\" NOMIKU_LIBRARY_FILE;
  // The counter rises before it is compared, so the 60th failed deletion of the lock goes to
  // FAILWAIT after 59 pauses. "ping -n 2" pauses about one second between its two requests, which
  // makes the limit about a minute. The new files are first copied beside their targets and
  // verified by the installed program, so a failure up to there has changed no installed file. A
  // move is judged by whether its source is still there, not by ERRORLEVEL.
  const Lines expected = {
      u"setlocal DisableDelayedExpansion",
      u"call :REPLACE",
      u"echo done>> \"C:\\Temp\\$$updateAttemptAB.run\"",
      u"cd /d \"C:\\Work\"",
      u"\"C:\\Calc\\" NOMIKU_PROGRAM_FILE "\" alpha beta",
      u"del %0",
      u"exit",
      u":REPLACE",
      u"set NomikuWait=0",
      u":WAIT",
      u"del \"C:\\Temp\\$$update0001\\program.lock\"",
      u"IF NOT EXIST \"C:\\Temp\\$$update0001\\program.lock\" GOTO COPY",
      u"set /a NomikuWait+=1",
      u"IF %NomikuWait% GEQ 60 GOTO FAILWAIT",
      u"\"C:\\windows\\system32\\ping.exe\" -n 2 127.0.0.1 > nul",
      u"GOTO WAIT",
      u":COPY",
      u"copy /b /y \"C:\\Temp\\$$update0001\\" NOMIKU_PACKAGE_PROGRAM_FILE
      "\" \"C:\\Calc\\" NOMIKU_PROGRAM_FILE ".$$new1A2B\" > nul",
      u"IF ERRORLEVEL 1 GOTO FAILWRITE",
      u"copy /b /y \"C:\\Temp\\$$update0001\\" NOMIKU_LIBRARY_FILE
      "\" \"C:\\Calc\\" NOMIKU_LIBRARY_FILE ".$$new1A2B\" > nul",
      u"IF ERRORLEVEL 1 GOTO FAILWRITE",
      u"copy /b /y \"C:\\Temp\\$$update0001\\" NOMIKU_MANIFEST_FILE
      "\" "
      u"\"C:\\Calc\\" NOMIKU_MANIFEST_FILE ".$$new1A2B\" > nul",
      u"IF ERRORLEVEL 1 GOTO FAILWRITE",
      u"\"C:\\Calc\\" NOMIKU_PROGRAM_FILE "\" /NomikuVerifyCopies \"C:\\Calc\\" NOMIKU_MANIFEST_FILE
      ".$$new1A2B\" "
      u"\"" NOMIKU_PACKAGE_PROGRAM_FILE "|C:\\Calc\\" NOMIKU_PROGRAM_FILE
      ".$$new1A2B\" \"" NOMIKU_LIBRARY_FILE "|C:\\Calc\\" NOMIKU_LIBRARY_FILE ".$$new1A2B\"",
      u"IF ERRORLEVEL 1 GOTO FAILVERIFY",
      u"copy /b /y \"C:\\Calc\\" NOMIKU_LIBRARY_FILE "\" \"C:\\Calc\\" NOMIKU_LIBRARY_FILE
      ".$$old1A2B\" > nul",
      u"IF ERRORLEVEL 1 GOTO UNDO0",
      u"move /y \"C:\\Calc\\" NOMIKU_LIBRARY_FILE ".$$new1A2B\" \"C:\\Calc\\" NOMIKU_LIBRARY_FILE
      "\" > nul",
      u"IF EXIST \"C:\\Calc\\" NOMIKU_LIBRARY_FILE ".$$new1A2B\" GOTO UNDO0",
      u"copy /b /y \"C:\\Calc\\" NOMIKU_PROGRAM_FILE "\" \"C:\\Calc\\" NOMIKU_PROGRAM_FILE
      ".$$old1A2B\" > nul",
      u"IF ERRORLEVEL 1 GOTO UNDO1",
      u"move /y \"C:\\Calc\\" NOMIKU_PROGRAM_FILE ".$$new1A2B\" \"C:\\Calc\\" NOMIKU_PROGRAM_FILE
      "\" > nul",
      u"IF EXIST \"C:\\Calc\\" NOMIKU_PROGRAM_FILE ".$$new1A2B\" GOTO UNDO1",
      u"GOTO CLEAN",
      u":UNDO1",
      u"move /y \"C:\\Calc\\" NOMIKU_LIBRARY_FILE ".$$old1A2B\" \"C:\\Calc\\" NOMIKU_LIBRARY_FILE
      "\" > nul",
      u":UNDO0",
      u"echo replace> \"C:\\Temp\\$$updateAttemptAB.failed\"",
      u"GOTO CLEAN",
      u":FAILWRITE",
      u"echo write> \"C:\\Temp\\$$updateAttemptAB.failed\"",
      u"GOTO CLEAN",
      u":FAILWAIT",
      u"echo wait> \"C:\\Temp\\$$updateAttemptAB.failed\"",
      u"GOTO CLEAN",
      u":FAILVERIFY",
      u"echo verify> \"C:\\Temp\\$$updateAttemptAB.failed\"",
      u"GOTO CLEAN",
      u":CLEAN",
      u"IF EXIST \"C:\\Calc\\" NOMIKU_MANIFEST_FILE
      ".$$new1A2B\" del /f /q "
      u"\"C:\\Calc\\" NOMIKU_MANIFEST_FILE ".$$new1A2B\"",
      u"IF EXIST \"C:\\Calc\\" NOMIKU_PROGRAM_FILE
      ".$$new1A2B\" del /f /q \"C:\\Calc\\" NOMIKU_PROGRAM_FILE ".$$new1A2B\"",
      u"IF EXIST \"C:\\Calc\\" NOMIKU_PROGRAM_FILE
      ".$$old1A2B\" del /f /q \"C:\\Calc\\" NOMIKU_PROGRAM_FILE ".$$old1A2B\"",
      u"IF EXIST \"C:\\Calc\\" NOMIKU_LIBRARY_FILE
      ".$$new1A2B\" del /f /q \"C:\\Calc\\" NOMIKU_LIBRARY_FILE ".$$new1A2B\"",
      u"IF EXIST \"C:\\Calc\\" NOMIKU_LIBRARY_FILE
      ".$$old1A2B\" del /f /q \"C:\\Calc\\" NOMIKU_LIBRARY_FILE ".$$old1A2B\"",
      u"rd /s /q \"C:\\Temp\\$$update0001\"",
      u"goto :EOF",
  };
  const Lines lines = Build(inputs);
  EXPECT_EQ(lines, expected) << Dump(lines);
  // The wait never deletes the program: nothing but the lock file is deleted before the copies.
  const auto copy = std::find(lines.begin(), lines.end(), u":COPY");
  // Stops at the first label of the copying part, so the lines looked at are the restart part and
  // the wait loop.
  for (auto line = lines.begin(); line != copy; ++line) {
    // rfind with position 0 can match only at the start of a line. The restart line is thus the
    // one line here that may hold the program's name followed by a closing quote and a blank.
    EXPECT_EQ(line->find(u"" NOMIKU_PROGRAM_FILE "\" ") == std::u16string::npos ||
                  line->rfind(u"\"C:\\Calc\\" NOMIKU_PROGRAM_FILE "\" alpha", 0) == 0,
              true)
        << ToUtf8(*line);
  }
}

// The plan lists the program first and the library last, with the companions, the deletion and the
// tool between them. This is the order of the plan, not of the replacement, where the program's
// move comes last.
TEST(UpdateScriptTest, OptionalFilesInOrder) {
  UpdateScriptInputs inputs = PlainInputs();
  inputs.libraryNewer = true;
  // A library outside the program's folder keeps its place: the target has to follow this path and
  // not the folder of the program.
  inputs.installedLibrary = u"C:\\Windows\\" NOMIKU_LIBRARY_FILE;
  FakeProbes probes;
  probes.japanese = true;
  // The ".txt" pair stands for the guide. The guide's step below appears only if NOMIKU_GUIDE_FILE
  // equals the base name plus ".txt", because the probe compares whole paths.
  for (const char16_t* ext : {u".jpn", u".chm", u".txt", u".pdf"}) {
    probes.newer.insert({kPkg + u"" NOMIKU_PROGRAM_BASE_NAME + ext,
                         std::u16string(u"C:\\Calc\\" NOMIKU_PROGRAM_BASE_NAME) + ext});
  }
  // Being installed is enough to plan this file's deletion. It has no entry among the newer files,
  // and its step has no source.
  probes.existing.insert(u"C:\\Calc\\" NOMIKU_PROGRAM_BASE_NAME "Ostrega.exe");
  // The guide is installed and the ".jpn" file is not, so the same plan holds a replacement with a
  // backup and a new file without one.
  probes.existing.insert(u"C:\\Calc\\" NOMIKU_GUIDE_FILE);
  // A stamp of 0 or more means the ".$xe" form is in the package, so it becomes the source while
  // the target keeps the name ".exe".
  probes.ages[kPkg + u"Pelorin.$xe"] = 12345;
  probes.newer.insert({kPkg + u"Pelorin.$xe", u"C:\\Calc\\Pelorin.exe"});
  const std::vector<UpdateStep> steps = PlanUpdateSteps(inputs, probes);
  const std::vector<std::pair<std::u16string, std::u16string>> expected = {
      {kPkg + u"" NOMIKU_PACKAGE_PROGRAM_FILE, u"C:\\Calc\\" NOMIKU_PROGRAM_FILE},
      {kPkg + u"" NOMIKU_PROGRAM_BASE_NAME ".jpn", u"C:\\Calc\\" NOMIKU_PROGRAM_BASE_NAME ".jpn"},
      {kPkg + u"" NOMIKU_PROGRAM_BASE_NAME ".chm", u"C:\\Calc\\" NOMIKU_PROGRAM_BASE_NAME ".chm"},
      {kPkg + u"" NOMIKU_GUIDE_FILE, u"C:\\Calc\\" NOMIKU_GUIDE_FILE},
      {kPkg + u"" NOMIKU_PROGRAM_BASE_NAME ".pdf", u"C:\\Calc\\" NOMIKU_PROGRAM_BASE_NAME ".pdf"},
      {u"", u"C:\\Calc\\" NOMIKU_PROGRAM_BASE_NAME "Ostrega.exe"},
      {kPkg + u"Pelorin.$xe", u"C:\\Calc\\Pelorin.exe"},
      {kPkg + u"" NOMIKU_LIBRARY_FILE, u"C:\\Windows\\" NOMIKU_LIBRARY_FILE},
  };
  // Stops the test on a different count, since the loop below indexes both lists with the same
  // number.
  ASSERT_EQ(steps.size(), expected.size());
  for (size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(steps[i].source, expected[i].first) << i;
    EXPECT_EQ(steps[i].target, expected[i].second) << i;
    // An empty source in the table marks the deletion; the other rows are copies.
    EXPECT_EQ(steps[i].kind, expected[i].first.empty() ? UpdateStep::kDelete : UpdateStep::kCopy);
  }
  EXPECT_TRUE(steps[0].targetExists);
  EXPECT_FALSE(steps[1].targetExists);  // no Nomiku.jpn installed: nothing to back up
  EXPECT_TRUE(steps[3].targetExists);
  const Lines lines = BuildUpdateScriptLines(inputs, steps);
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      u"del /f /q \"C:\\Calc\\" NOMIKU_PROGRAM_BASE_NAME "Ostrega.exe\""),
            lines.end())
      << Dump(lines);
  // A new file has no backup: its only move is the new copy into place, undone by moving it
  // back.
  EXPECT_EQ(std::find(lines.begin(), lines.end(),
                      u"copy /b /y \"C:\\Calc\\" NOMIKU_PROGRAM_BASE_NAME ".jpn"
                      "\" \"C:\\Calc\\" NOMIKU_PROGRAM_BASE_NAME ".jpn"
                      ".$$old1A2B\" > nul"),
            lines.end());
  // Undoing a new file moves it from its place back to its ".$$new" name, where the CLEAN part
  // finds and deletes it. Without this line a failed update would leave a file that was not there
  // before.
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      u"move /y \"C:\\Calc\\" NOMIKU_PROGRAM_BASE_NAME ".jpn"
                      "\" \"C:\\Calc\\" NOMIKU_PROGRAM_BASE_NAME ".jpn"
                      ".$$new1A2B\" > nul"),
            lines.end())
      << Dump(lines);
}

TEST(UpdateScriptTest, CompanionsFollowLocaleAndDocumentsSwitch) {
  FakeProbes probes;
  probes.newer.insert(
      {kPkg + u"" NOMIKU_PROGRAM_BASE_NAME ".jpn", u"C:\\Calc\\" NOMIKU_PROGRAM_BASE_NAME ".jpn"});
  probes.newer.insert({kPkg + u"" NOMIKU_GUIDE_FILE, u"C:\\Calc\\" NOMIKU_GUIDE_FILE});
  UpdateScriptInputs inputs = PlainInputs();
  inputs.copyDocuments = false;
  // Both files are newer in the package, yet neither is planned while the locale is not Japanese
  // and documents are switched off. The one step left is the program's.
  EXPECT_EQ(PlanUpdateSteps(inputs, probes).size(), 1u);
  probes.japanese = true;
  inputs.copyDocuments = true;
  // The program, the ".jpn" file and the guide make three.
  EXPECT_EQ(PlanUpdateSteps(inputs, probes).size(), 3u);
  // Without a ".$xe" tool in the package the ".exe" is compared.
  probes.newer.insert({kPkg + u"Pelorin.exe", u"C:\\Calc\\Pelorin.exe"});
  // The library is not newer here, so the tool's step is the last one in the plan.
  EXPECT_EQ(PlanUpdateSteps(inputs, probes).back().source, kPkg + u"Pelorin.exe");
  // Now the ".$xe" form exists but has no newer pair. The newer ".exe" must not take its place, so
  // the plan drops from four steps back to three.
  probes.ages[kPkg + u"Pelorin.$xe"] = 1;
  EXPECT_EQ(PlanUpdateSteps(inputs, probes).size(), 3u);
}

// The probe of "Pelorin.$xe" decides which of the two tool files is used: without an answer in
// time there is no update this start, never the other file.
TEST(UpdateScriptTest, ToolProbeWithoutAnswerMeansNoUpdate) {
  const struct {
    int32_t stamp;        // the probe's answer for "Pelorin.$xe"
    std::u16string tool;  // the tool file copied, or "" when there is no update
  } cases[] = {
      {12345, kPkg + u"Pelorin.$xe"},
      {0, kPkg + u"Pelorin.$xe"},
      {-1, kPkg + u"Pelorin.exe"},
      {kStampNotAnswered, u""},
  };
  // The row with stamp 0 guards the limit between present and absent: 0 still selects the ".$xe"
  // file, and -1 falls back to ".exe".
  for (const auto& c : cases) {
    FakeProbes probes;
    probes.ages[kPkg + u"Pelorin.$xe"] = c.stamp;
    // Both forms count as newer, so the stamp alone decides which one is copied.
    probes.newer.insert({kPkg + u"Pelorin.$xe", u"C:\\Calc\\Pelorin.exe"});
    probes.newer.insert({kPkg + u"Pelorin.exe", u"C:\\Calc\\Pelorin.exe"});
    const std::vector<UpdateStep> steps = PlanUpdateSteps(PlainInputs(), probes);
    if (c.tool.empty()) {
      // The whole plan has to be empty, the program's own step included, and not just the tool's
      // step.
      EXPECT_TRUE(steps.empty()) << c.stamp;
    } else {
      // One step for the program and one for the tool.
      ASSERT_EQ(steps.size(), 2u) << c.stamp;
      EXPECT_EQ(steps.back().source, c.tool) << c.stamp;
    }
  }
}

// What the update check may remove beside the installation's files: only the script's new
// copies of those files, by their exact name.
TEST(UpdateScriptTest, LeftoverNewCopiesByExactName) {
  // The rule takes the target's name as it is given: any program name shows it.
  const struct {
    const char16_t* name;
    // True for a backup with ".$$old" as well as for a new copy with ".$$new".
    bool newCopy;
  } cases[] = {
      {u"Nomiku.exe.$$new1A2B3C4D", true},
      {u"NOMIKU.EXE.$$new0123ABCD", true},  // the file system's case of the target
      {u"Nomiku.exe.$$NEW1A2B3C4D", false},
      {u"Nomiku.exe.$$new1a2b3c4d", false},
      {u"Nomiku.exe.$$new1A2B3C4", false},
      {u"Nomiku.exe.$$new1A2B3C4D5", false},
      {u"Nomiku.exe.$$new1A2B3C4G", false},
      {u"Nomiku.exe.$$old1A2B3C4D", true},  // a backup
      {u"Nomiku.exe.$$OLD1A2B3C4D", false},
      {u"Nomiku.exe.$$bak1A2B3C4D", false},
      {u"XNomiku.exe.$$new1A2B3C4D", false},
      {u"Nomiku.ex.$$new1A2B3C4DE", false},
      {u"Nomiku.exe", false},
      {u".$$new1A2B3C4D", false},
  };
  // The target's name is compared without regard to case, but ".$$new" and ".$$old" are not, and
  // exactly eight capital hexadecimal digits have to follow. The row with "Nomiku.ex" is as long
  // as a valid name, 9 + 6 + 9 = 24 characters against 10 + 6 + 8, so a check of the length alone
  // would let it through.
  for (const auto& c : cases) {
    EXPECT_EQ(IsLeftoverCopyName(c.name, u"Nomiku.exe"), c.newCopy) << ToUtf8(c.name);
  }
  // With an empty target the bare suffix would have the right form. It must still be refused, or a
  // name that belongs to no installed file could be removed.
  EXPECT_FALSE(IsLeftoverCopyName(u".$$new1A2B3C4D", u""));

  const std::vector<std::u16string> expected = {u"C:\\Calc\\" NOMIKU_PROGRAM_FILE,
                                                u"C:\\Calc\\" NOMIKU_PROGRAM_BASE_NAME ".jpn",
                                                u"C:\\Calc\\" NOMIKU_PROGRAM_BASE_NAME ".chm",
                                                u"C:\\Calc\\" NOMIKU_GUIDE_FILE,
                                                u"C:\\Calc\\" NOMIKU_PROGRAM_BASE_NAME ".pdf",
                                                u"C:\\Calc\\Pelorin.exe",
                                                u"C:\\Calc\\" NOMIKU_LIBRARY_FILE};
  // Without a library path the library is looked for in the program's folder.
  EXPECT_EQ(ReplaceableFiles(u"C:\\Calc\\" NOMIKU_PROGRAM_FILE, u""), expected);
  // A given library path takes the last place instead of the one in the program's folder.
  EXPECT_EQ(
      ReplaceableFiles(u"C:\\Calc\\" NOMIKU_PROGRAM_FILE, u"D:\\Lib\\" NOMIKU_LIBRARY_FILE).back(),
      u"D:\\Lib\\" NOMIKU_LIBRARY_FILE);
  // Every file the script can replace is among them.
  UpdateScriptInputs inputs = PlainInputs();
  // installedLibrary stays unset, so the plan has to put the library in the program's folder, as
  // the expected list does.
  inputs.libraryNewer = true;
  FakeProbes probes;
  probes.japanese = true;
  for (const char16_t* ext : {u".jpn", u".chm", u".txt", u".pdf"}) {
    probes.newer.insert({kPkg + u"" NOMIKU_PROGRAM_BASE_NAME + ext,
                         std::u16string(u"C:\\Calc\\" NOMIKU_PROGRAM_BASE_NAME) + ext});
  }
  probes.newer.insert({kPkg + u"Pelorin.exe", u"C:\\Calc\\Pelorin.exe"});
  const std::vector<UpdateStep> steps = PlanUpdateSteps(inputs, probes);
  // The program, four companions, the tool and the library make seven. A smaller plan would leave
  // a target out of the comparison below.
  ASSERT_EQ(steps.size(), 7u);
  for (const UpdateStep& step : steps) {
    // A target missing from ReplaceableFiles would leave its copies behind after a killed script,
    // because the cleanup would not know their names.
    EXPECT_NE(std::find(expected.begin(), expected.end(), step.target), expected.end())
        << ToUtf8(step.target);
  }
}

// The registry line needs the uninstall key and the version. With neither set, no line of the
// script may call reg.exe.
TEST(UpdateScriptTest, UninstallEntryGetsTheNewVersion) {
  UpdateScriptInputs inputs = PlainInputs();
  const Lines without = Build(inputs);
  EXPECT_TRUE(std::none_of(without.begin(), without.end(), [](const std::u16string& line) {
    return line.find(u"reg.exe") != std::u16string::npos;
  }));
  // Given without its root: the script itself puts "HKLM\" in front.
  inputs.uninstallKey = u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Nomiku";
  inputs.displayVersion = u"1.2.3";
  const Lines lines = Build(inputs);
  // "/reg:32" names the 32-bit view of the registry, so the entry written does not depend on
  // whether the interpreter is a 32-bit or a 64-bit one.
  const std::u16string reg =
      u"\"C:\\windows\\system32\\reg.exe\" add "
      u"\"HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Nomiku\" /v "
      u"DisplayVersion /t REG_SZ /d \"1.2.3\" /f /reg:32 > nul";
  const auto found = std::find(lines.begin(), lines.end(), reg);
  ASSERT_NE(found, lines.end()) << Dump(lines);
  // Only after every file is in place.
  EXPECT_EQ(*(found + 1), u"GOTO CLEAN");
}

// Without a restart the "cd" and program lines are gone, but the marker line stays: it tells that
// the script has ended, not that the program runs again.
TEST(UpdateScriptTest, NoRestartEndsAfterTheReplacement) {
  UpdateScriptInputs inputs = PlainInputs();
  inputs.restartAfter = false;
  const Lines lines = Build(inputs);
  EXPECT_EQ(Lines(lines.begin(), lines.begin() + 5),
            (Lines{u"setlocal DisableDelayedExpansion", u"call :REPLACE",
                   u"echo done>> \"C:\\Temp\\$$updateAttemptAB.run\"", u"del %0", u"exit"}));
}

// Removes the quoted parts of a line (a quote toggles the interpreter's quoted state).
std::u16string OutsideQuotes(const std::u16string& line) {
  // The quotes themselves are dropped too. For example, del "C:\a b" > nul leaves the text "del",
  // two blanks and "> nul". A backslash before a quote has no meaning to the interpreter, so each
  // quote toggles.
  std::u16string rest;
  bool quoted = false;
  for (const char16_t c : line) {
    if (c == u'"') {
      quoted = !quoted;
    } else if (!quoted) {
      rest += c;
    }
  }
  return rest;
}

// Every character the interpreter's help names as needing quotes, "%", "!" and a blank, in the
// program folder, the temporary folder and the current folder: every line holds each path
// inside double quotes only ("%" doubled), never a part of it outside them.
TEST(UpdateScriptTest, EveryPathIsQuotedWhateverItHolds) {
  const std::u16string specials = u" &()[]{}^=;!'+,`~%";
  for (const char16_t c : specials) {
    // The section signs stand on both sides of the character under test. If a path breaks out of
    // its quotes, at least one of them shows up outside.
    const std::u16string odd = std::u16string(u"\u00a7") + c + u"\u00a7";
    UpdateScriptInputs inputs = PlainInputs();
    inputs.programPath = u"C:\\" + odd + u"\\" NOMIKU_PROGRAM_FILE;
    inputs.libraryNewer = true;
    inputs.installedLibrary = u"C:\\" + odd + u"\\" NOMIKU_LIBRARY_FILE;
    inputs.stagingFolder = u"C:\\T" + odd + u"\\$$update0001\\";
    inputs.programLock = inputs.stagingFolder + u"program.lock";
    inputs.scriptMarker = u"C:\\T" + odd + u"\\$$updateAttemptAB.run";
    inputs.currentFolder = u"C:\\W" + odd;
    inputs.uninstallKey = u"Software\\Nomiku";
    inputs.displayVersion = u"1.2.3";
    FakeProbes probes;
    // The default set names the plain folder. Without this line both targets would count as not
    // installed, and the backup lines with their paths would be missing from the check.
    probes.existing = {inputs.programPath, inputs.installedLibrary};
    const Lines lines = Build(inputs, probes);
    ASSERT_FALSE(lines.empty());
    const std::u16string written = c == u'%' ? u"\u00a7%%\u00a7" : odd;
    int mentions = 0;
    for (const std::u16string& line : lines) {
      // An odd number of quotes would leave the rest of the line, redirection included, in the
      // wrong quoted state.
      EXPECT_EQ(std::count(line.begin(), line.end(), u'"') % 2, 0) << ToUtf8(line);
      EXPECT_EQ(OutsideQuotes(line).find(u"\u00a7"), std::u16string::npos) << ToUtf8(line);
      if (line.find(written) != std::u16string::npos) ++mentions;
      // A single "%" would start a variable, quoted or not.
      if (c == u'%') EXPECT_EQ(line.find(u"\u00a7%\u00a7"), std::u16string::npos) << ToUtf8(line);
    }
    // Keeps the loop from passing on a script that hardly names the odd folders. Each line counts
    // once, however many paths it holds.
    EXPECT_GT(mentions, 15) << Dump(lines);
  }
}

TEST(UpdateScriptTest, LineBreakInAParameterOrPathMeansNoScript) {
  // A line break ends the command, quoted or not, and the rest would run as a command of its own,
  // here "exit". A CR LF pair, a lone LF and a lone CR inside quotes are all refused, and the
  // result is no lines at all.
  for (const char16_t* text : {u" a\r\nexit", u" a\nb", u" \"a\rb\""}) {
    UpdateScriptInputs inputs = PlainInputs();
    inputs.parameterText = text;
    EXPECT_TRUE(Build(inputs).empty()) << ToUtf8(text);
  }
  UpdateScriptInputs inputs = PlainInputs();
  inputs.currentFolder = u"C:\\a\nb";
  EXPECT_TRUE(Build(inputs).empty());
  // Starts again from plain inputs, so the next result comes from the quote alone.
  inputs = PlainInputs();
  // A quote inside a path would close the quoted part early.
  inputs.stagingFolder = u"C:\\a\"b\\";
  EXPECT_TRUE(Build(inputs).empty());
}

// The first word of the command line is dropped and the installed program's path is written in its
// place, so the rows may name other programs. The rest keeps its blanks and quotes. Outside quotes
// the characters & | < > ( ) ^ get a caret, as a&b becomes a^&b; inside quotes a caret would reach
// the program as text. "%" is doubled in both places, and "!" stays as it is because delayed
// expansion is off.
TEST(UpdateScriptTest, ParametersPassedOnExactly) {
  const struct {
    const char16_t* commandLine;
    const char16_t* restart;  // the restart line after the quoted program
  } cases[] = {
      {u"\"C:\\A B\\" NOMIKU_PROGRAM_FILE "\"", u""},
      {u"C:\\Calc\\" NOMIKU_PROGRAM_FILE, u""},
      {u"\"C:\\A B\\" NOMIKU_PROGRAM_FILE "\" alpha beta", u" alpha beta"},
      {u"C:\\Calc\\" NOMIKU_PROGRAM_FILE "  \"a b\"  c", u"  \"a b\"  c"},
      {u"Nomiku \"C:\\dir\\\\\" x", u" \"C:\\dir\\\\\" x"},        // trailing backslash
      {u"Nomiku \"say \\\"hi\\\"\" y", u" \"say \\\"hi\\\"\" y"},  // quotes inside
      {u"Nomiku a&b", u" a^&b"},
      {u"Nomiku \"a&b\" c|d", u" \"a&b\" c^|d"},
      {u"Nomiku <in >out (x) ^y", u" ^<in ^>out ^(x^) ^^y"},
      {u"Nomiku 100% %PATH% !x!", u" 100%% %%PATH%% !x!"},
      {u"\"C:\\x.exe\"y", u" y"},
  };
  for (const auto& c : cases) {
    UpdateScriptInputs inputs = PlainInputs();
    inputs.parameterText = CommandLineParameterText(c.commandLine);
    const Lines lines = Build(inputs);
    // The restart line is the fifth, after setlocal, the call, the marker and "cd", so the script
    // must have more than four lines before it is indexed.
    ASSERT_GT(lines.size(), 4u) << ToUtf8(c.commandLine);
    EXPECT_EQ(lines[4], u"\"C:\\Calc\\" NOMIKU_PROGRAM_FILE "\"" + std::u16string(c.restart))
        << ToUtf8(c.commandLine);
  }
}

// A small model of the interpreter for the lines of the replacement: files by name, "copy",
// "move" (one rename, replacing the target), "del", "IF [NOT] EXIST ... GOTO/del", "IF ERRORLEVEL 1
// GOTO", labels. An operation can be made to fail, and the run can be stopped after any number of
// operations (a killed script).
class ScriptModel {
 public:
  std::map<std::u16string, std::u16string> files;  // path -> contents
  // Counted from 0; the default -1 matches no operation.
  int failAt = -1;                                 // the copy or rename with this number fails
  // A negative value lets the script run to its end.
  int stopAfter = -1;  // the script is killed after this many operations
  // Counts copies and moves, failed ones included. Deletions are not counted, so they are neither
  // made to fail nor used as a stopping point.
  int operations = 0;

  void Run(const Lines& lines) {
    // The wait for the lock is skipped. Without a ":COPY" label the position is the end and
    // nothing runs.
    size_t pc = std::find(lines.begin(), lines.end(), u":COPY") - lines.begin();
    int errorLevel = 0;
    while (pc < lines.size()) {
      const std::vector<std::u16string> w = Words(lines[pc]);
      // Moved on before the line is carried out, so that a jump can simply overwrite it.
      ++pc;
      if (w.empty() || w[0][0] == u':') continue;
      // The script's jumps are written "GOTO" and its final return "goto :EOF"; the model tells
      // them apart by case alone. Removing the staging folder is the last act before that return,
      // so it ends the run too.
      if (w[0] == u"goto" || w[0] == u"rd") return;
      if (w[0] == u"GOTO") {
        pc = Label(lines, w[1]);
        continue;
      }
      if (w[0] == u"IF" && w[1] == u"ERRORLEVEL") {
        // The words are IF, ERRORLEVEL, 1, GOTO and the label, which puts the label at index 4.
        if (errorLevel >= 1) pc = Label(lines, w[4]);
        continue;
      }
      if (w[0] == u"IF") {
        const bool negate = w[1] == u"NOT";
        // "NOT" moves the path and what follows it one word to the right.
        const std::u16string& path = w[negate ? 3 : 2];
        const std::vector<std::u16string> rest(w.begin() + (negate ? 4 : 3), w.end());
        // The condition holds when the file exists without "NOT", or is absent with it.
        if ((files.count(path) != 0) != negate) {
          if (rest[0] == u"GOTO") {
            pc = Label(lines, rest[1]);
          } else if (!Operate(rest, &errorLevel)) {
            return;
          }
        }
        continue;
      }
      if (!Operate(w, &errorLevel)) return;
    }
  }

 private:
  static std::vector<std::u16string> Words(const std::u16string& line) {
    std::vector<std::u16string> words;
    std::u16string word;
    bool quoted = false;
    // The added blank ends the last word, which would otherwise be lost. Quotes are dropped and
    // blanks inside them kept, so a quoted path is one word.
    for (const char16_t c : line + u" ") {
      if (c == u'"') {
        quoted = !quoted;
      } else if (c == u' ' && !quoted) {
        if (!word.empty()) words.push_back(word);
        word.clear();
      } else {
        word += c;
      }
    }
    return words;
  }
  static size_t Label(const Lines& lines, const std::u16string& name) {
    // Gives the line after the label. For an unknown label the result lies beyond the last line,
    // which ends the run.
    return std::find(lines.begin(), lines.end(), u":" + name) - lines.begin() + 1;
  }
  // False when the script is killed.
  bool Operate(const std::vector<std::u16string>& w, int* errorLevel) {
    if (w[0] == u"copy") {
      // Attempt comes first so that a copy with a missing source is counted too. A copy line
      // splits into "copy", "/b", "/y", source and target, hence the indexes 3 and 4.
      const bool ok = Attempt() && files.count(w[3]) != 0;
      if (ok) files[w[4]] = files[w[3]];
      *errorLevel = ok ? 0 : 1;
    } else if (w[0] == u"move") {
      // A failed move leaves its source where it was, which is what the script's "IF EXIST" after
      // the move looks for. Replacing the target and removing the source are one operation, so the
      // script cannot be killed between them.
      if (Attempt() && files.count(w[2]) != 0) {
        files[w[3]] = files[w[2]];
        files.erase(w[2]);
      }
    } else if (w[0] == u"del") {
      // The path is the last word, whatever switches stand before it.
      files.erase(w.back());
    } else {
      // The line that verifies the copies and the "echo" lines end up here as well. The error
      // level stays 0 from the last good copy, so verification counts as passed in this model.
      return true;  // the registry line
    }
    return stopAfter < 0 || operations < stopAfter;
  }
  // Compares the number before raising it, so the first copy has number 0.
  bool Attempt() { return operations++ != failAt; }
};

TEST(UpdateScriptTest, FailedCopyOrMoveLeavesTheOldFilesAndKilledScriptAStartablePair) {
  UpdateScriptInputs inputs = PlainInputs();
  inputs.libraryNewer = true;
  inputs.installedLibrary = u"C:\\Calc\\" NOMIKU_LIBRARY_FILE;
  FakeProbes probes;
  // The guide is newer but not installed, which puts a file without a backup between the two that
  // have one.
  probes.newer.insert({kPkg + u"" NOMIKU_GUIDE_FILE, u"C:\\Calc\\" NOMIKU_GUIDE_FILE});
  const Lines lines = Build(inputs, probes);
  const std::u16string staging = inputs.stagingFolder;
  const std::map<std::u16string, std::u16string> before = {
      {u"C:\\Calc\\" NOMIKU_PROGRAM_FILE, u"old program"},
      {u"C:\\Calc\\" NOMIKU_LIBRARY_FILE, u"old library"},
      {staging + u"" NOMIKU_PACKAGE_PROGRAM_FILE, u"new program"},
      {staging + u"" NOMIKU_LIBRARY_FILE, u"new library"},
      {staging + u"" NOMIKU_GUIDE_FILE, u"new guide"},
      {staging + u"" NOMIKU_MANIFEST_FILE, u"manifest"},
  };
  // Keeps what lies in the installation folder, ".$$new" and ".$$old" copies included. Comparing
  // its result therefore also shows whether a working copy was left behind.
  const auto installed = [](const std::map<std::u16string, std::u16string>& files) {
    std::map<std::u16string, std::u16string> in;
    for (const auto& file : files) {
      if (file.first.rfind(u"C:\\Calc\\", 0) == 0) in.insert(file);
    }
    return in;
  };
  const std::map<std::u16string, std::u16string> oldFiles = installed(before);
  const std::map<std::u16string, std::u16string> newFiles = {
      {u"C:\\Calc\\" NOMIKU_PROGRAM_FILE, u"new program"},
      {u"C:\\Calc\\" NOMIKU_LIBRARY_FILE, u"new library"},
      {u"C:\\Calc\\" NOMIKU_GUIDE_FILE, u"new guide"},
  };
  ScriptModel clean;
  clean.files = before;
  clean.Run(lines);
  EXPECT_EQ(installed(clean.files), newFiles);
  // The undisturbed run gives the number of operations, and with it the range of both loops below.
  const int operations = clean.operations;
  // Four copies beside the targets, the manifest among them, then a backup and a move each for
  // library and program and one move for the guide. The lower limit keeps the loops from passing
  // with little to try.
  ASSERT_GE(operations, 8);

  // Every copy or move that can fail: the installation is as before, nothing left beside it.
  for (int fail = 0; fail < operations; ++fail) {
    ScriptModel model;
    model.files = before;
    // One operation fails per run and the ones after it work again, so the undo steps themselves
    // succeed.
    model.failAt = fail;
    model.Run(lines);
    EXPECT_EQ(installed(model.files), oldFiles) << "failure at " << fail;
  }
  // Killed after any operation: the program and the library are always there, each whole (old
  // or new), and never a new program with the old library (the program is replaced last).
  for (int stop = 1; stop <= operations; ++stop) {
    ScriptModel model;
    model.files = before;
    model.stopAfter = stop;
    model.Run(lines);
    const auto program = model.files.find(u"C:\\Calc\\" NOMIKU_PROGRAM_FILE);
    const auto library = model.files.find(u"C:\\Calc\\" NOMIKU_LIBRARY_FILE);
    // Stops before the contents are read through an iterator that points at nothing.
    ASSERT_NE(program, model.files.end()) << "killed after " << stop;
    ASSERT_NE(library, model.files.end()) << "killed after " << stop;
    EXPECT_TRUE(program->second == u"old program" || program->second == u"new program") << stop;
    EXPECT_TRUE(library->second == u"old library" || library->second == u"new library") << stop;
    // The old program with the new library is let through, because that pair exists between the
    // library's move and the program's.
    EXPECT_FALSE(program->second == u"new program" && library->second == u"old library")
        << "killed after " << stop;
  }
}

// After an elevated update the user's own script starts the program again: the elevated one
// only marks its end.
TEST(UpdateScriptTest, ElevatedScriptLeavesTheRestartToTheUsersScript) {
  UpdateScriptInputs inputs = PlainInputs();
  // The flag's path alone turns the script into the elevated kind; restartAfter is still true.
  inputs.restartFlag = u"C:\\Temp\\$$updateAttemptAB.restart";
  const Lines elevated = Build(inputs);
  ASSERT_FALSE(elevated.empty());
  // Looks for the program together with its parameters, because the line that verifies the copies
  // also starts the program and must stay.
  const auto program = [](const std::u16string& line) {
    return line.find(u"\"C:\\Calc\\" NOMIKU_PROGRAM_FILE "\" alpha beta") != std::u16string::npos;
  };
  EXPECT_EQ(std::find_if(elevated.begin(), elevated.end(), program), elevated.end())
      << Dump(elevated);
  // The flag is written after the replacement has returned, so the waiting script cannot start the
  // program while its files are being moved.
  const Lines head(elevated.begin(), elevated.begin() + 6);
  const Lines expectedHead = {
      u"setlocal DisableDelayedExpansion",
      u"call :REPLACE",
      u"echo done>> \"C:\\Temp\\$$updateAttemptAB.run\"",
      u"echo done> \"C:\\Temp\\$$updateAttemptAB.restart\"",
      u"del %0",
      u"exit",
  };
  EXPECT_EQ(head, expectedHead) << Dump(elevated);

  // The user's script waits for the flag with the same kind of counter: the 600th look without it
  // goes to RESTART after 599 pauses, about ten minutes. The program is then started anyway, so an
  // elevated script that never ends does not leave the user without it.
  const Lines expected = {
      u"setlocal DisableDelayedExpansion",
      u"set NomikuWait=0",
      u":WAIT",
      u"IF EXIST \"C:\\Temp\\$$updateAttemptAB.restart\" GOTO RESTART",
      u"set /a NomikuWait+=1",
      u"IF %NomikuWait% GEQ 600 GOTO RESTART",
      u"\"C:\\windows\\system32\\ping.exe\" -n 2 127.0.0.1 > nul",
      u"GOTO WAIT",
      u":RESTART",
      u"IF EXIST \"C:\\Temp\\$$updateAttemptAB.restart\" del /f /q "
      u"\"C:\\Temp\\$$updateAttemptAB.restart\"",
      u"cd /d \"C:\\Work\"",
      u"\"C:\\Calc\\" NOMIKU_PROGRAM_FILE "\" alpha beta",
      u"del %0",
      u"exit",
  };
  EXPECT_EQ(BuildRestartLines(inputs), expected) << Dump(BuildRestartLines(inputs));
  // Without a flag there is no restart script; a parameter with a line break makes none.
  EXPECT_TRUE(BuildRestartLines(PlainInputs()).empty());
  // The flag is still set, so the empty result comes from the line break.
  inputs.parameterText = u" a\r\nexit";
  EXPECT_TRUE(BuildRestartLines(inputs).empty());
}

TEST(UpdateScriptTest, ProtectedScriptNames) {
  EXPECT_EQ(ProtectedScriptName(u"1A2B3C4D"), u"$$update1A2B3C4D.bat");
  EXPECT_TRUE(IsProtectedScriptName(u"$$update1A2B3C4D.bat"));
  for (const char16_t* name :
       {u"$$update1A2B3C4.bat", u"$$update1a2b3c4d.bat", u"$$update1A2B3C4D.bat.txt",
        u"$$update1A2B3C4DE.bat", u"$update1A2B3C4D.bat", u"Nomiku.bat"}) {
    // The name has to match as a whole: eight capital hexadecimal digits, two dollar signs in
    // front and nothing after ".bat".
    EXPECT_FALSE(IsProtectedScriptName(name)) << ToUtf8(name);
  }
}

TEST(UpdateScriptTest, ScriptTextEndsEveryLineWithCrLf) {
  // The last line gets its line end too, and no lines give an empty text rather than a lone line
  // end.
  EXPECT_EQ(JoinScriptLines({u"a", u"b"}), u"a\r\nb\r\n");
  EXPECT_EQ(JoinScriptLines({}), u"");
}

}  // namespace
}  // namespace nomiku

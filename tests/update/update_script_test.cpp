// The replacement script's lines for the cases the update check can produce.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/rtl/path_text.h"
#include "common/text/wide_text.h"
#include "update/update_script.h"

namespace nomiku {
namespace {

using Lines = std::vector<std::u16string>;

// Answers from tables; every question not in a table gets the "nothing there" answer.
class FakeProbes : public UpdateScriptProbes {
 public:
  bool japanese = false;
  // Both paths must match a stored pair exactly, so a test also fails when the builder asks about
  // the wrong destination.
  std::set<std::pair<std::u16string, std::u16string>> newer;  // (source, dest)
  std::set<std::u16string> existing;
  // A path without an entry has age -1, which the tool's test below relies on to mean that the
  // package lacks the file.
  std::map<std::u16string, int32_t> ages;
  std::vector<std::u16string> parameters;

  bool IsJapaneseUserLocale() const override { return japanese; }
  bool IsSourceNewer(const std::u16string& source, const std::u16string& dest) const override {
    return newer.count({source, dest}) != 0;
  }
  bool FileExists(const std::u16string& path) const override { return existing.count(path) != 0; }
  int32_t FileAgeWithTimeout(const std::u16string& path, uint32_t timeoutMs) const override {
    // Checked on each age query: the builder has to pass a limit of 1000 ms.
    EXPECT_EQ(timeoutMs, 1000u);
    const auto found = ages.find(path);
    return found == ages.end() ? -1 : found->second;
  }
  std::vector<std::u16string> CommandLineParameters() const override { return parameters; }
};

// The smallest useful request: a program to replace and restart, with documents allowed. The
// library and staging fields keep their defaults, and tests change just the fields they are about.
UpdateScriptInputs PlainInputs() {
  UpdateScriptInputs inputs;
  inputs.programPath = u"C:\\Calc\\Nomiku.exe";
  inputs.packageProgram = u"\\\\10.0.0.1\\share\\Nomiku_Metriva\\Nomiku.ex$";
  inputs.restartAfter = true;
  inputs.copyDocuments = true;
  return inputs;
}

// This is the folder of packageProgram above, with its closing backslash, so tests can append a
// bare file name.
const std::u16string kPkg = u"\\\\10.0.0.1\\share\\Nomiku_Metriva\\";

// The wait for the program's end, for a program path already written as a script argument.
Lines WaitLines(const std::u16string& program) {
  // Windows refuses to delete the file of a running program, so the loop tries the deletion and
  // takes the file's absence as the sign that the program has ended. A failed pass raises the
  // counter, and at 60 the script jumps to FINISH. The ping sends two echoes about a second apart
  // and so serves as the pause. The program argument must arrive quoted already, because it is
  // inserted as it stands.
  return {u"set NomikuWait=0",
          u":LOOP",
          u"del " + program,
          u"IF NOT EXIST " + program + u" GOTO REPLACE",
          u"set /a NomikuWait+=1",
          u"IF %NomikuWait% GEQ 60 GOTO FINISH",
          u"ping -n 2 127.0.0.1 > nul",
          u"GOTO LOOP",
          u":REPLACE"};
}

Lines Concat(Lines first, const Lines& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// Tests index from this value: lines[kWait] is the program's copy and lines[kWait + 1] the first
// optional line, or :FINISH when there is none. It has to change together with WaitLines.
constexpr size_t kWait = 9;  // number of wait lines before the first copy

std::string Dump(const Lines& lines) {
  std::string text;
  for (const auto& line : lines) text += ToUtf8(line) + "\n";
  return text;
}

TEST(UpdateScriptTest, PlainPathNothingElseNewer) {
  const Lines lines = BuildUpdateScriptLines(PlainInputs(), FakeProbes());
  // Five lines follow the wait: copy, :FINISH, restart, "del %0" and "exit". Other tests therefore
  // use kWait + 5 = 14 as the size of a script with nothing optional in it. The script deletes
  // itself through %0, so that step comes after all other work.
  const Lines expected = Concat(WaitLines(u"C:\\Calc\\Nomiku.exe"),
                                {
                                    u"copy " + kPkg + u"Nomiku.ex$ C:\\Calc\\Nomiku.exe /Y",
                                    u":FINISH",
                                    u"\"C:\\Calc\\Nomiku.exe\"",
                                    u"del %0",
                                    u"exit",
                                });
  EXPECT_EQ(lines, expected) << Dump(lines);
}

TEST(UpdateScriptTest, EveryOptionalLineInOrder) {
  UpdateScriptInputs inputs = PlainInputs();
  inputs.libraryNewer = true;
  inputs.installedLibrary = u"C:\\Windows\\Vexal.dll";
  FakeProbes probes;
  probes.japanese = true;
  // The destination keeps the program's base name and changes the extension. The .jpn pair also
  // needs the Japanese locale set above; being newer is not enough for it.
  for (const char16_t* ext : {u".jpn", u".chm", u".txt", u".pdf"}) {
    probes.newer.insert({kPkg + u"Nomiku" + ext, std::u16string(u"C:\\Calc\\Nomiku") + ext});
  }
  probes.existing.insert(u"C:\\Calc\\NomikuOstrega.exe");
  // The age makes the ".$xe" file count as present, and the pair in the next line makes it newer.
  // Both are needed for a copy line, and the copy lands under the ".exe" name.
  probes.ages[kPkg + u"Pelorin.$xe"] = 12345;
  probes.newer.insert({kPkg + u"Pelorin.$xe", u"C:\\Calc\\Pelorin.exe"});
  probes.parameters = {u"-a", u"b"};
  const Lines lines = BuildUpdateScriptLines(inputs, probes);
  // The order is fixed: the program first, then .jpn, .chm, .txt and .pdf, the deletion, the tool,
  // and the library last. With parameters the restart line carries the program path without the
  // extra outer quotes that it has in the plain case.
  const Lines expected = Concat(WaitLines(u"C:\\Calc\\Nomiku.exe"),
                                {
                                    u"copy " + kPkg + u"Nomiku.ex$ C:\\Calc\\Nomiku.exe /Y",
                                    u"copy " + kPkg + u"Nomiku.jpn C:\\Calc\\Nomiku.jpn /Y",
                                    u"copy " + kPkg + u"Nomiku.chm C:\\Calc\\Nomiku.chm /Y",
                                    u"copy " + kPkg + u"Nomiku.txt C:\\Calc\\Nomiku.txt /Y",
                                    u"copy " + kPkg + u"Nomiku.pdf C:\\Calc\\Nomiku.pdf /Y",
                                    u"del C:\\Calc\\NomikuOstrega.exe",
                                    u"copy " + kPkg + u"Pelorin.$xe C:\\Calc\\Pelorin.exe /Y",
                                    u"copy " + kPkg + u"Vexal.dll C:\\Windows\\Vexal.dll /Y",
                                    u":FINISH",
                                    u"C:\\Calc\\Nomiku.exe -a b",
                                    u"del %0",
                                    u"exit",
                                });
  EXPECT_EQ(lines, expected) << Dump(lines);
}

TEST(UpdateScriptTest, ProgramPathWithBlankIsQuotedEverywhere) {
  UpdateScriptInputs inputs = PlainInputs();
  inputs.programPath = u"C:\\Program Files\\Calc\\Nomiku.exe";
  const Lines lines = BuildUpdateScriptLines(inputs, FakeProbes());
  const std::u16string quoted = u"\"C:\\Program Files\\Calc\\Nomiku.exe\"";
  ASSERT_EQ(lines.size(), kWait + 5) << Dump(lines);
  // The quotes must appear in the wait as well: both the deletion and the existence check name the
  // program, and a blank would otherwise split the path into two arguments.
  EXPECT_EQ(Lines(lines.begin(), lines.begin() + kWait), WaitLines(quoted));
  EXPECT_EQ(lines[kWait], u"copy " + kPkg + u"Nomiku.ex$ " + quoted + u" /Y");
  // Without parameters the restart line takes the quoted path, doubles its quotes and puts one
  // more pair around the result, which gives three quotes at both ends.
  EXPECT_EQ(lines[kWait + 2], u"\"\"\"C:\\Program Files\\Calc\\Nomiku.exe\"\"\"");
}

TEST(UpdateScriptTest, JapaneseFileOnlyForJapaneseLocale) {
  FakeProbes probes;
  probes.newer.insert({kPkg + u"Nomiku.jpn", u"C:\\Calc\\Nomiku.jpn"});
  // The newer .jpn file adds nothing while the locale is not Japanese, so the script keeps its 14
  // lines. Switching the locale alone brings in the copy line.
  EXPECT_EQ(BuildUpdateScriptLines(PlainInputs(), probes).size(), kWait + 5);
  probes.japanese = true;
  EXPECT_EQ(BuildUpdateScriptLines(PlainInputs(), probes)[kWait + 1],
            u"copy " + kPkg + u"Nomiku.jpn C:\\Calc\\Nomiku.jpn /Y");
}

TEST(UpdateScriptTest, DocumentsOnlyWhenAsked) {
  UpdateScriptInputs inputs = PlainInputs();
  inputs.copyDocuments = false;
  FakeProbes probes;
  probes.newer.insert({kPkg + u"Nomiku.txt", u"C:\\Calc\\Nomiku.txt"});
  // The newer .txt file is ignored while copyDocuments is false; the second half sets just that
  // flag and gets the line.
  EXPECT_EQ(BuildUpdateScriptLines(inputs, probes).size(), kWait + 5);
  inputs.copyDocuments = true;
  EXPECT_EQ(BuildUpdateScriptLines(inputs, probes)[kWait + 1],
            u"copy " + kPkg + u"Nomiku.txt C:\\Calc\\Nomiku.txt /Y");
}

TEST(UpdateScriptTest, ToolFallsBackToExeWhenPackageHasNoDollarFile) {
  FakeProbes probes;
  probes.newer.insert({kPkg + u"Pelorin.exe", u"C:\\Calc\\Pelorin.exe"});
  // The age table is empty here, so the query for "Pelorin.$xe" answers -1 and the builder turns
  // to "Pelorin.exe".
  EXPECT_EQ(BuildUpdateScriptLines(PlainInputs(), probes)[kWait + 1],
            u"copy " + kPkg + u"Pelorin.exe C:\\Calc\\Pelorin.exe /Y");
  // With a ".$xe" in the package the ".exe" is not looked at.
  probes.ages[kPkg + u"Pelorin.$xe"] = 1;
  // The ".exe" pair is still in the newer table, yet no line appears: the ".$xe" file now exists
  // and is not newer, and that settles the tool.
  EXPECT_EQ(BuildUpdateScriptLines(PlainInputs(), probes).size(), kWait + 5);
}

TEST(UpdateScriptTest, LibraryLineOnlyWhenNewerAndBesideProgramWhenNotFound) {
  UpdateScriptInputs inputs = PlainInputs();
  EXPECT_EQ(BuildUpdateScriptLines(inputs, FakeProbes()).size(), kWait + 5);
  inputs.libraryNewer = true;
  // No installed library path is given, so the destination is built from the program's folder.
  EXPECT_EQ(BuildUpdateScriptLines(inputs, FakeProbes())[kWait + 1],
            u"copy " + kPkg + u"Vexal.dll C:\\Calc\\Vexal.dll /Y");
}

TEST(UpdateScriptTest, NoRestartEndsRightAfterTheCopies) {
  UpdateScriptInputs inputs = PlainInputs();
  inputs.restartAfter = false;
  const Lines lines = BuildUpdateScriptLines(inputs, FakeProbes());
  // The restart line is the one that drops out, leaving 9 + 4 = 13 lines. The script still removes
  // itself.
  ASSERT_EQ(lines.size(), kWait + 4);
  EXPECT_EQ(Lines(lines.begin() + kWait + 1, lines.end()), (Lines{u":FINISH", u"del %0", u"exit"}));
}

// The wait ends after about a minute; the copies are skipped then, but the program is still
// started again and the script still removes what it brought.
TEST(UpdateScriptTest, BoundedWaitSkipsOnlyTheCopies) {
  const Lines lines = BuildUpdateScriptLines(PlainInputs(), FakeProbes());
  // Index 5 is the limit check inside the wait. One pass takes about a second because of the ping,
  // so 60 passes give the minute.
  EXPECT_EQ(lines[5], u"IF %NomikuWait% GEQ 60 GOTO FINISH");
  const auto finish = std::find(lines.begin(), lines.end(), u":FINISH");
  ASSERT_NE(finish, lines.end());
  EXPECT_EQ(*(finish + 1), u"\"C:\\Calc\\Nomiku.exe\"");
  // Searching from the label to the end proves that a jump to FINISH cannot reach a copy. The line
  // right after the label is the restart, so the program comes back even when nothing was
  // replaced.
  EXPECT_TRUE(std::none_of(finish, lines.end(), [](const std::u16string& line) {
    return line.rfind(u"copy ", 0) == 0;
  }));
}

TEST(UpdateScriptTest, StagedCopiesComeFromTheStagingFolderWhichIsRemovedAtTheEnd) {
  UpdateScriptInputs inputs = PlainInputs();
  inputs.libraryNewer = true;
  // The folder holds "&" and ";", which force quotes, and ends with a backslash, which the "rd"
  // line is expected to drop.
  inputs.stagingFolder = u"C:\\Temp&1\\$$update0001;2\\";
  FakeProbes probes;
  probes.existing.insert(u"C:\\Calc\\NomikuOstrega.exe");
  // Planning and writing are separate steps here. The plan names the sources in the package, so a
  // caller can stage those files before the lines are built from the same plan.
  const std::vector<UpdateStep> steps = PlanUpdateSteps(inputs, probes);
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_EQ(steps[0].source, kPkg + u"Nomiku.ex$");
  EXPECT_EQ(steps[1].kind, UpdateStep::kDelete);
  EXPECT_EQ(steps[2].source, kPkg + u"Vexal.dll");
  // The staging folder replaces the package folder when the lines are written; the steps
  // themselves keep their package paths. The empty list stands for no restart parameters.
  const Lines lines = BuildUpdateScriptLines(inputs, steps, {});
  // The "rd" line comes after :FINISH, so the staging folder is removed even when the wait gave
  // up, and before the restart, so it is gone once the program runs again.
  const Lines expected =
      Concat(WaitLines(u"C:\\Calc\\Nomiku.exe"),
             {u"copy \"C:\\Temp&1\\$$update0001;2\\Nomiku.ex$\" C:\\Calc\\Nomiku.exe /Y",
              u"del C:\\Calc\\NomikuOstrega.exe",
              u"copy \"C:\\Temp&1\\$$update0001;2\\Vexal.dll\" C:\\Calc\\Vexal.dll /Y", u":FINISH",
              u"rd /s /q \"C:\\Temp&1\\$$update0001;2\"", u"\"C:\\Calc\\Nomiku.exe\"", u"del %0",
              u"exit"});
  EXPECT_EQ(lines, expected) << Dump(lines);
}

// A path holding a separator or operator of the command interpreter is quoted in every line
// (the restart line included), so that no line can name another file; "%" is doubled.
TEST(UpdateScriptTest, InterpreterCharactersCannotChangeALine) {
  // None of these folders contains a blank, so the quotes expected below can come only from the
  // special character in the name.
  for (const char16_t* folder :
       {u"C:\\v1,2", u"C:\\v1;2", u"C:\\v1=2", u"C:\\a<b", u"C:\\a>b", u"C:\\a|b", u"C:\\@v",
        u"C:\\R&D", u"C:\\a^b", u"C:\\(1)", u"C:\\50%", u"C:\\x!y"}) {
    UpdateScriptInputs inputs = PlainInputs();
    inputs.programPath = std::u16string(folder) + u"\\Nomiku.exe";
    inputs.libraryNewer = true;
    // In a script file the interpreter reads "%" as the start of a variable, and "%%" yields one
    // literal sign. The folder C:\50% therefore becomes "C:\50%%\Nomiku.exe" in the lines.
    const std::u16string quoted = u"\"" + ReplaceAll(inputs.programPath, u"%", u"%%") + u"\"";
    const std::u16string library =
        u"\"" + ReplaceAll(std::u16string(folder), u"%", u"%%") + u"\\Vexal.dll\"";
    const Lines lines = BuildUpdateScriptLines(inputs, FakeProbes());
    // One line more than the plain 14, for the library's copy. That also moves the restart from
    // kWait + 2 to kWait + 3.
    ASSERT_EQ(lines.size(), kWait + 6) << Dump(lines);
    EXPECT_EQ(Lines(lines.begin(), lines.begin() + kWait), WaitLines(quoted)) << Dump(lines);
    EXPECT_EQ(lines[kWait], u"copy " + kPkg + u"Nomiku.ex$ " + quoted + u" /Y");
    EXPECT_EQ(lines[kWait + 1], u"copy " + kPkg + u"Vexal.dll " + library + u" /Y");
    // The same rule as for a path with a blank, applied after "%" was doubled: inner quotes are
    // doubled, then an outer pair is added.
    EXPECT_EQ(lines[kWait + 3], u"\"" + ReplaceAll(quoted, u"\"", u"\"\"") + u"\"");
  }
}

TEST(UpdateScriptTest, ArgumentQuotingTable) {
  const struct {
    const char16_t* text;
    const char16_t* argument;
  } cases[] = {
      {u"C:\\Calc\\Nomiku.exe", u"C:\\Calc\\Nomiku.exe"},
      {u"C:\\Program Files\\a.exe", u"\"C:\\Program Files\\a.exe\""},
      {u"a\tb", u"\"a\tb\""},
      {u"", u"\"\""},
      {u"-x", u"-x"},
      {u"a,b", u"\"a,b\""},
      {u"a;b", u"\"a;b\""},
      {u"a=b", u"\"a=b\""},
      {u"<in", u"\"<in\""},
      {u"out>", u"\"out>\""},
      {u"a|b", u"\"a|b\""},
      {u"@x", u"\"@x\""},
      {u"a&b", u"\"a&b\""},
      {u"a^b", u"\"a^b\""},
      {u"(a)", u"\"(a)\""},
      {u"!a!", u"\"!a!\""},
      {u"100%", u"\"100%%\""},
      {u"%PATH%", u"\"%%PATH%%\""},
      {u"a\"b|c", u"\"a\"\"b|c\""},
  };
  // Two rows go beyond plain quoting. An empty text becomes a pair of quotes, so that it still
  // counts as an argument, and a quote inside the text is doubled, so a"b|c becomes "a""b|c".
  for (const auto& c : cases) {
    EXPECT_EQ(ScriptPathArgument(c.text), c.argument) << ToUtf8(c.text);
  }
  // On a command line "%" stays single.
  EXPECT_EQ(InterpreterArgument(u"C:\\tmp&x\\50%\\a.bat"), u"\"C:\\tmp&x\\50%\\a.bat\"");
  // Quotes are added on need here too: a path without special characters passes through unchanged.
  EXPECT_EQ(InterpreterArgument(u"C:\\Temp\\a.bat"), u"C:\\Temp\\a.bat");
}

TEST(UpdateScriptTest, RestartPassesEveryParameter) {
  UpdateScriptInputs inputs = PlainInputs();
  inputs.programPath = u"C:\\Program Files\\Calc\\Nomiku.exe";
  FakeProbes probes;
  probes.parameters = {u"-a", u"b c", u"d", u"<in", u"x>y", u"p|q", u"100%"};
  // Parameters are quoted one by one, so "b c" stays a single argument and "<in" cannot redirect
  // input. As parameters are present, the program path has one pair of quotes instead of three.
  EXPECT_EQ(BuildUpdateScriptLines(inputs, probes)[kWait + 2],
            u"\"C:\\Program Files\\Calc\\Nomiku.exe\" -a \"b c\" d \"<in\" \"x>y\" \"p|q\" "
            u"\"100%%\"");
}

TEST(UpdateScriptTest, ScriptTextEndsEveryLineWithCrLf) {
  // The last line gets its line end too, while an empty list gives an empty text and not a lone
  // line break.
  EXPECT_EQ(JoinScriptLines({u"a", u"b"}), u"a\r\nb\r\n");
  EXPECT_EQ(JoinScriptLines({}), u"");
}

}  // namespace
}  // namespace nomiku

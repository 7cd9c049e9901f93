// The replacement script's lines for the cases the update check can produce.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/text/wide_text.h"
#include "update/update_script.h"

namespace nomiku {
namespace {

using Lines = std::vector<std::u16string>;

// Answers from tables; every question not in a table gets the "nothing there" answer.
class FakeProbes : public UpdateScriptProbes {
 public:
  bool japanese = false;
  std::set<std::pair<std::u16string, std::u16string>> newer;  // (source, dest)
  std::set<std::u16string> existing;
  std::map<std::u16string, int32_t> ages;
  std::vector<std::u16string> parameters;

  bool IsJapaneseUserLocale() const override { return japanese; }
  bool IsSourceNewer(const std::u16string& source, const std::u16string& dest) const override {
    return newer.count({source, dest}) != 0;
  }
  bool FileExists(const std::u16string& path) const override { return existing.count(path) != 0; }
  int32_t FileAgeWithTimeout(const std::u16string& path, uint32_t timeoutMs) const override {
    EXPECT_EQ(timeoutMs, 1000u);
    const auto found = ages.find(path);
    return found == ages.end() ? -1 : found->second;
  }
  std::vector<std::u16string> CommandLineParameters() const override { return parameters; }
};

UpdateScriptInputs PlainInputs() {
  UpdateScriptInputs inputs;
  inputs.programPath = u"C:\\Calc\\Nomiku.exe";
  inputs.packageProgram = u"\\\\10.0.0.1\\share\\Nomiku_Metriva\\Nomiku.ex$";
  inputs.restartAfter = true;
  inputs.copyDocuments = true;
  return inputs;
}

const std::u16string kPkg = u"\\\\10.0.0.1\\share\\Nomiku_Metriva\\";

std::string Dump(const Lines& lines) {
  std::string text;
  for (const auto& line : lines) text += ToUtf8(line) + "\n";
  return text;
}

TEST(UpdateScriptTest, PlainPathNothingElseNewer) {
  const Lines lines = BuildUpdateScriptLines(PlainInputs(), FakeProbes());
  const Lines expected = {
      u":LOOP",
      u"del C:\\Calc\\Nomiku.exe",
      u"timeout /t 1 > nul",
      u"IF EXIST C:\\Calc\\Nomiku.exe GOTO LOOP",
      u"copy " + kPkg + u"Nomiku.ex$ C:\\Calc\\Nomiku.exe /Y",
      u"\"C:\\Calc\\Nomiku.exe\"",
      u"del %0",
      u"exit",
  };
  EXPECT_EQ(lines, expected) << Dump(lines);
}

TEST(UpdateScriptTest, EveryOptionalLineInOrder) {
  UpdateScriptInputs inputs = PlainInputs();
  inputs.libraryNewer = true;
  inputs.installedLibrary = u"C:\\Windows\\Vexal.dll";
  FakeProbes probes;
  probes.japanese = true;
  for (const char16_t* ext : {u".jpn", u".chm", u".txt", u".pdf"}) {
    probes.newer.insert({kPkg + u"Nomiku" + ext, std::u16string(u"C:\\Calc\\Nomiku") + ext});
  }
  probes.existing.insert(u"C:\\Calc\\NomikuOstrega.exe");
  probes.ages[kPkg + u"Pelorin.$xe"] = 12345;
  probes.newer.insert({kPkg + u"Pelorin.$xe", u"C:\\Calc\\Pelorin.exe"});
  probes.parameters = {u"-a", u"b"};
  const Lines lines = BuildUpdateScriptLines(inputs, probes);
  const Lines expected = {
      u":LOOP",
      u"del C:\\Calc\\Nomiku.exe",
      u"timeout /t 1 > nul",
      u"IF EXIST C:\\Calc\\Nomiku.exe GOTO LOOP",
      u"copy " + kPkg + u"Nomiku.ex$ C:\\Calc\\Nomiku.exe /Y",
      u"copy " + kPkg + u"Nomiku.jpn C:\\Calc\\Nomiku.jpn /Y",
      u"copy " + kPkg + u"Nomiku.chm C:\\Calc\\Nomiku.chm /Y",
      u"copy " + kPkg + u"Nomiku.txt C:\\Calc\\Nomiku.txt /Y",
      u"copy " + kPkg + u"Nomiku.pdf C:\\Calc\\Nomiku.pdf /Y",
      u"del C:\\Calc\\NomikuOstrega.exe /Y",
      u"copy " + kPkg + u"Pelorin.$xe C:\\Calc\\Pelorin.exe /Y",
      u"copy " + kPkg + u"Vexal.dll C:\\Windows\\Vexal.dll /Y",
      u"C:\\Calc\\Nomiku.exe -a b",
      u"del %0",
      u"exit",
  };
  EXPECT_EQ(lines, expected) << Dump(lines);
}

TEST(UpdateScriptTest, ProgramPathWithBlankIsQuotedEverywhere) {
  UpdateScriptInputs inputs = PlainInputs();
  inputs.programPath = u"C:\\Program Files\\Calc\\Nomiku.exe";
  const Lines lines = BuildUpdateScriptLines(inputs, FakeProbes());
  ASSERT_EQ(lines.size(), 8u) << Dump(lines);
  EXPECT_EQ(lines[1], u"del \"C:\\Program Files\\Calc\\Nomiku.exe\"");
  EXPECT_EQ(lines[3], u"IF EXIST \"C:\\Program Files\\Calc\\Nomiku.exe\" GOTO LOOP");
  EXPECT_EQ(lines[4], u"copy " + kPkg + u"Nomiku.ex$ \"C:\\Program Files\\Calc\\Nomiku.exe\" /Y");
  EXPECT_EQ(lines[5], u"\"\"\"C:\\Program Files\\Calc\\Nomiku.exe\"\"\"");
}

TEST(UpdateScriptTest, JapaneseFileOnlyForJapaneseLocale) {
  FakeProbes probes;
  probes.newer.insert({kPkg + u"Nomiku.jpn", u"C:\\Calc\\Nomiku.jpn"});
  EXPECT_EQ(BuildUpdateScriptLines(PlainInputs(), probes).size(), 8u);
  probes.japanese = true;
  EXPECT_EQ(BuildUpdateScriptLines(PlainInputs(), probes)[5],
            u"copy " + kPkg + u"Nomiku.jpn C:\\Calc\\Nomiku.jpn /Y");
}

TEST(UpdateScriptTest, DocumentsOnlyWhenAsked) {
  UpdateScriptInputs inputs = PlainInputs();
  inputs.copyDocuments = false;
  FakeProbes probes;
  probes.newer.insert({kPkg + u"Nomiku.txt", u"C:\\Calc\\Nomiku.txt"});
  EXPECT_EQ(BuildUpdateScriptLines(inputs, probes).size(), 8u);
  inputs.copyDocuments = true;
  EXPECT_EQ(BuildUpdateScriptLines(inputs, probes)[5],
            u"copy " + kPkg + u"Nomiku.txt C:\\Calc\\Nomiku.txt /Y");
}

TEST(UpdateScriptTest, ToolFallsBackToExeWhenPackageHasNoDollarFile) {
  FakeProbes probes;
  probes.newer.insert({kPkg + u"Pelorin.exe", u"C:\\Calc\\Pelorin.exe"});
  EXPECT_EQ(BuildUpdateScriptLines(PlainInputs(), probes)[5],
            u"copy " + kPkg + u"Pelorin.exe C:\\Calc\\Pelorin.exe /Y");
  // With a ".$xe" in the package the ".exe" is not looked at.
  probes.ages[kPkg + u"Pelorin.$xe"] = 1;
  EXPECT_EQ(BuildUpdateScriptLines(PlainInputs(), probes).size(), 8u);
}

TEST(UpdateScriptTest, LibraryLineOnlyWhenNewerAndBesideProgramWhenNotFound) {
  UpdateScriptInputs inputs = PlainInputs();
  EXPECT_EQ(BuildUpdateScriptLines(inputs, FakeProbes()).size(), 8u);
  inputs.libraryNewer = true;
  EXPECT_EQ(BuildUpdateScriptLines(inputs, FakeProbes())[5],
            u"copy " + kPkg + u"Vexal.dll C:\\Calc\\Vexal.dll /Y");
}

TEST(UpdateScriptTest, NoRestartEndsRightAfterTheCopies) {
  UpdateScriptInputs inputs = PlainInputs();
  inputs.restartAfter = false;
  const Lines lines = BuildUpdateScriptLines(inputs, FakeProbes());
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[5], u"del %0");
  EXPECT_EQ(lines[6], u"exit");
}

TEST(UpdateScriptTest, InterpreterCharactersCannotChangeALine) {
  UpdateScriptInputs inputs = PlainInputs();
  inputs.programPath = u"C:\\R&D(1)\\50%^!\\Nomiku.exe";
  FakeProbes probes;
  probes.parameters = {u"100%", u"x&y"};
  const Lines lines = BuildUpdateScriptLines(inputs, probes);
  const std::u16string quoted = u"\"C:\\R&D(1)\\50%%^!\\Nomiku.exe\"";
  EXPECT_EQ(lines[1], u"del " + quoted);
  EXPECT_EQ(lines[3], u"IF EXIST " + quoted + u" GOTO LOOP");
  EXPECT_EQ(lines[4], u"copy " + kPkg + u"Nomiku.ex$ " + quoted + u" /Y");
  EXPECT_EQ(lines[5], quoted + u" \"100%%\" \"x&y\"");
}

TEST(UpdateScriptTest, RestartPassesEveryParameterUnchanged) {
  UpdateScriptInputs inputs = PlainInputs();
  inputs.programPath = u"C:\\Program Files\\Calc\\Nomiku.exe";
  FakeProbes probes;
  probes.parameters = {u"-a", u"b c", u"d"};
  EXPECT_EQ(BuildUpdateScriptLines(inputs, probes)[5],
            u"\"C:\\Program Files\\Calc\\Nomiku.exe\" -a \"b c\" d");
}

TEST(UpdateScriptTest, ScriptTextEndsEveryLineWithCrLf) {
  EXPECT_EQ(JoinScriptLines({u"a", u"b"}), u"a\r\nb\r\n");
  EXPECT_EQ(JoinScriptLines({}), u"");
}

}  // namespace
}  // namespace nomiku

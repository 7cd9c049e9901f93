#include "update/update_script.h"

#include <string>

#include "common/rtl/command_line_quote.h"
#include "common/rtl/path_text.h"

namespace nomiku {
namespace {

// Characters that split a command or have a meaning of their own for the command interpreter.
constexpr char16_t kInterpreterSpecial[] = u",;=<>|@&^()%!";

// One second without output: the second echo request to the loopback address follows the first
// after a second. Every Windows version (and Wine) has "ping"; not every one has "timeout".
constexpr char16_t kOneSecondDelay[] = u"ping -n 2 127.0.0.1 > nul";

std::u16string DecimalText(int value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

std::u16string QuoteAll(const std::u16string& text) {
  return u"\"" + ReplaceAll(text, u"\"", u"\"\"") + u"\"";
}

std::u16string WithoutTrailingBackslash(std::u16string folder) {
  while (folder.size() > 1 && folder.back() == u'\\') folder.pop_back();
  return folder;
}

std::u16string CopyLine(const std::u16string& source, const std::u16string& dest) {
  return u"copy " + ScriptPathArgument(source) + u" " + ScriptPathArgument(dest) + u" /Y";
}

}  // namespace

std::u16string InterpreterArgument(const std::u16string& text) {
  if (text.find_first_of(kInterpreterSpecial) != std::u16string::npos) return QuoteAll(text);
  return QuoteIfNeeded(text, kTab, kDoubleQuote);
}

std::u16string ScriptPathArgument(const std::u16string& path) {
  return InterpreterArgument(ReplaceAll(path, u"%", u"%%"));
}

std::vector<UpdateStep> PlanUpdateSteps(const UpdateScriptInputs& inputs,
                                        const UpdateScriptProbes& probes) {
  std::vector<UpdateStep> steps;
  const auto copy = [&steps](const std::u16string& source, const std::u16string& target) {
    steps.push_back({UpdateStep::kCopy, source, target});
  };
  copy(inputs.packageProgram, inputs.programPath);

  std::u16string source = ChangeFileExt(inputs.packageProgram, u".jpn");
  std::u16string local = ChangeFileExt(inputs.programPath, u".jpn");
  if (probes.IsJapaneseUserLocale() && probes.IsSourceNewer(source, local)) copy(source, local);

  if (inputs.copyDocuments) {
    for (const char16_t* ext : {u".chm", u".txt", u".pdf"}) {
      source = ChangeFileExt(source, ext);
      local = ChangeFileExt(local, ext);
      if (probes.IsSourceNewer(source, local)) copy(source, local);
    }
  }

  local = ChangeFileExt(local, u"Ostrega.exe");
  if (probes.FileExists(local)) steps.push_back({UpdateStep::kDelete, std::u16string(), local});

  source = ExtractFilePath(source) + u"Pelorin.$xe";
  if (probes.FileAgeWithTimeout(source, 1000) < 0) source = ChangeFileExt(source, u".exe");
  local = ExtractFilePath(local) + u"Pelorin.exe";
  if (probes.IsSourceNewer(source, local)) copy(source, local);

  if (inputs.libraryNewer) {
    source = ExtractFilePath(source) + u"Vexal.dll";
    local = inputs.installedLibrary.empty() ? ExtractFilePath(local) + u"Vexal.dll"
                                            : inputs.installedLibrary;
    copy(source, local);
  }
  return steps;
}

std::vector<std::u16string> BuildUpdateScriptLines(const UpdateScriptInputs& inputs,
                                                   const std::vector<UpdateStep>& steps,
                                                   const std::vector<std::u16string>& parameters) {
  std::vector<std::u16string> lines;
  const std::u16string program = ScriptPathArgument(inputs.programPath);
  // Wait until the program file can be deleted, that is until the program has ended; give up
  // after a bounded time (read-only file, no right, another copy still running), so that no
  // script is left waiting for ever.
  lines.push_back(u"set NomikuWait=0");
  lines.push_back(u":LOOP");
  lines.push_back(u"del " + program);
  lines.push_back(u"IF NOT EXIST " + program + u" GOTO REPLACE");
  lines.push_back(u"set /a NomikuWait+=1");
  lines.push_back(u"IF %NomikuWait% GEQ " + DecimalText(kScriptWaitSeconds) + u" GOTO FINISH");
  lines.push_back(kOneSecondDelay);
  lines.push_back(u"GOTO LOOP");
  lines.push_back(u":REPLACE");

  for (const UpdateStep& step : steps) {
    if (step.kind == UpdateStep::kDelete) {
      lines.push_back(u"del " + ScriptPathArgument(step.target));
      continue;
    }
    const std::u16string source = inputs.stagingFolder.empty()
                                      ? step.source
                                      : inputs.stagingFolder + ExtractFileName(step.source);
    lines.push_back(CopyLine(source, step.target));
  }

  lines.push_back(u":FINISH");
  if (!inputs.stagingFolder.empty()) {
    lines.push_back(u"rd /s /q " +
                    ScriptPathArgument(WithoutTrailingBackslash(inputs.stagingFolder)));
  }
  if (inputs.restartAfter) {
    if (parameters.empty()) {
      lines.push_back(QuoteAll(program));
    } else {
      // Enclosed in quotes as a whole, the command would name a program "path parameters" that
      // does not exist; each parameter is quoted on its own where it needs it instead.
      std::u16string command = program;
      for (const std::u16string& parameter : parameters) {
        command += u" " + ScriptPathArgument(parameter);
      }
      lines.push_back(command);
    }
  }
  lines.push_back(u"del %0");
  lines.push_back(u"exit");
  return lines;
}

std::vector<std::u16string> BuildUpdateScriptLines(const UpdateScriptInputs& inputs,
                                                   const UpdateScriptProbes& probes) {
  return BuildUpdateScriptLines(inputs, PlanUpdateSteps(inputs, probes),
                                probes.CommandLineParameters());
}

std::u16string JoinScriptLines(const std::vector<std::u16string>& lines) {
  std::u16string text;
  for (const std::u16string& line : lines) text += line + u"\r\n";
  return text;
}

}  // namespace nomiku

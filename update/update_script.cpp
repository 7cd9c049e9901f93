#include "update/update_script.h"

#include "common/rtl/command_line_quote.h"
#include "common/rtl/path_text.h"

namespace nomiku {
namespace {

bool HoldsInterpreterSpecial(const std::u16string& text) {
  return text.find_first_of(u"%&^()!") != std::u16string::npos;
}

std::u16string DoublePercent(const std::u16string& text) { return ReplaceAll(text, u"%", u"%%"); }

std::u16string QuoteAll(const std::u16string& text) {
  return u"\"" + ReplaceAll(text, u"\"", u"\"\"") + u"\"";
}

std::u16string CopyLine(const std::u16string& source, const std::u16string& dest) {
  return u"copy " + ScriptPathArgument(source) + u" " + ScriptPathArgument(dest) + u" /Y";
}

}  // namespace

std::u16string ScriptPathArgument(const std::u16string& path) {
  if (HoldsInterpreterSpecial(path)) return QuoteAll(DoublePercent(path));
  return QuoteIfNeeded(path, kTab, kDoubleQuote);
}

std::vector<std::u16string> BuildUpdateScriptLines(const UpdateScriptInputs& inputs,
                                                   const UpdateScriptProbes& probes) {
  std::vector<std::u16string> lines;
  const std::u16string program = ScriptPathArgument(inputs.programPath);
  lines.push_back(u":LOOP");
  lines.push_back(u"del " + program);
  lines.push_back(u"timeout /t 1 > nul");
  lines.push_back(u"IF EXIST " + program + u" GOTO LOOP");
  lines.push_back(CopyLine(inputs.packageProgram, inputs.programPath));

  std::u16string source = ChangeFileExt(inputs.packageProgram, u".jpn");
  std::u16string local = ChangeFileExt(inputs.programPath, u".jpn");
  if (probes.IsJapaneseUserLocale() && probes.IsSourceNewer(source, local)) {
    lines.push_back(CopyLine(source, local));
  }

  if (inputs.copyDocuments) {
    for (const char16_t* ext : {u".chm", u".txt", u".pdf"}) {
      source = ChangeFileExt(source, ext);
      local = ChangeFileExt(local, ext);
      if (probes.IsSourceNewer(source, local)) lines.push_back(CopyLine(source, local));
    }
  }

  local = ChangeFileExt(local, u"Ostrega.exe");
  if (probes.FileExists(local)) lines.push_back(u"del " + ScriptPathArgument(local) + u" /Y");

  source = ExtractFilePath(source) + u"Pelorin.$xe";
  if (probes.FileAgeWithTimeout(source, 1000) < 0) source = ChangeFileExt(source, u".exe");
  local = ExtractFilePath(local) + u"Pelorin.exe";
  if (probes.IsSourceNewer(source, local)) lines.push_back(CopyLine(source, local));

  if (inputs.libraryNewer) {
    source = ExtractFilePath(source) + u"Vexal.dll";
    local = inputs.installedLibrary.empty() ? ExtractFilePath(local) + u"Vexal.dll"
                                            : inputs.installedLibrary;
    lines.push_back(CopyLine(source, local));
  }

  if (inputs.restartAfter) {
    const std::vector<std::u16string> parameters = probes.CommandLineParameters();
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

std::u16string JoinScriptLines(const std::vector<std::u16string>& lines) {
  std::u16string text;
  for (const std::u16string& line : lines) text += line + u"\r\n";
  return text;
}

}  // namespace nomiku

#include "update/update_script.h"

#include <string>

#include "common/product_names_text.h"
#include "common/rtl/path_text.h"
#include "common/text/decimal_text.h"
#include "update/copy_verification.h"
#include "update/package_check.h"

namespace nomiku {
namespace {

// The interpreter's operators, which a "^" makes literal outside double quotes.
constexpr char16_t kOperators[] = u"&|<>^()";

bool HoldsLineBreak(const std::u16string& text) {
  return text.find_first_of(u"\r\n") != std::u16string::npos;
}

constexpr char16_t kNewCopyInfix[] = u".$$new";
constexpr char16_t kBackupInfix[] = u".$$old";  // as long as the new copy's infix
constexpr size_t kUniqueTagDigits = 8;
// The files an update handles beside the program and the library, in the order the script
// copies them. They belong to a release as the program does: a program beside the texts, the
// guide or the tool of another release would show wrong texts or start a tool that does not fit
// it. Each is taken only when the package's copy is newer, and none is needed for an update.
struct Companion {
  enum Kind {
    kJapaneseTexts,  // the window's texts in Japanese: for a Japanese user locale only
    kDocument,       // the guide: only when the caller asks for the documents
    kRetiredTool,    // the maker's former tool: removed, since the new tool takes its place
    kTool,           // the maker's other program, published as ".$xe" (or ".exe")
  };
  Kind kind;
  // The extension that replaces the program's (the retired tool's name follows the program's
  // base name), or the tool's file name.
  const char16_t* name;
};
constexpr Companion kCompanions[] = {
    {Companion::kJapaneseTexts, u".jpn"},      {Companion::kDocument, u".chm"},
    {Companion::kDocument, u".txt"},           {Companion::kDocument, u".pdf"},
    {Companion::kRetiredTool, u"Ostrega.exe"}, {Companion::kTool, u"Pelorin.exe"},
};
// The tool's name in the package while it is being published, tried before its ".exe".
constexpr char16_t kToolPackageExtension[] = u".$xe";
// How long the tool's stamp may take to come.
constexpr uint32_t kToolProbeTimeoutMs = 1000;

char16_t AsciiUpper(char16_t c) { return c >= u'a' && c <= u'z' ? c - u'a' + u'A' : c; }

std::u16string NewName(const UpdateScriptInputs& inputs, const UpdateStep& step) {
  return step.target + kNewCopyInfix + inputs.uniqueTag;
}
std::u16string BackupName(const UpdateScriptInputs& inputs, const UpdateStep& step) {
  return step.target + kBackupInfix + inputs.uniqueTag;
}
// The copy of the package's manifest beside the program, for the check of the other copies.
std::u16string ManifestCopyName(const UpdateScriptInputs& inputs) {
  return ExtractFilePath(inputs.programPath) + kManifestFileName + kNewCopyInfix + inputs.uniqueTag;
}

// Moves a file onto another name in one step, replacing a file of that name (a single rename
// of the file system): at no moment is the target missing.
std::u16string MoveLine(const std::u16string& from, const std::u16string& to) {
  return u"move /y " + ScriptPathArgument(from) + u" " + ScriptPathArgument(to) + u" > nul";
}
std::u16string Tool(const UpdateScriptInputs& inputs, const char16_t* name) {
  return ScriptPathArgument(inputs.systemFolder + u"\\" + name);
}

// Copies every new file beside its target, then replaces each target in one step (the old file
// kept as a backup copy first), the library and the companions before the program; when a copy
// or a replacement fails, the replacements made so far are undone, each in one step as well.
// So at every moment the program and its library exist and start.
void AppendReplacement(const UpdateScriptInputs& inputs, const std::vector<UpdateStep>& steps,
                       std::vector<std::u16string>* lines) {
  std::vector<const UpdateStep*> copies;
  for (const UpdateStep& step : steps) {
    if (step.kind == UpdateStep::kCopy) copies.push_back(&step);
  }
  // The program (always the first copy) is replaced last: a script stopped between two
  // replacements leaves the installed program, which runs with a newer library, and the next
  // start finds it older than the package and completes the update.
  std::vector<const UpdateStep*> order(copies.begin() + (copies.empty() ? 0 : 1), copies.end());
  if (!copies.empty()) order.push_back(copies.front());
  lines->push_back(u":COPY");
  for (const UpdateStep* step : copies) {
    lines->push_back(u"copy /b /y " +
                     ScriptPathArgument(inputs.stagingFolder + ExtractFileName(step->source)) +
                     u" " + ScriptPathArgument(NewName(inputs, *step)) + u" > nul");
    lines->push_back(u"IF ERRORLEVEL 1 GOTO FAILWRITE");
  }
  // The installed program, which has ended, checks the copies beside the installed files
  // against the manifest, copied there too: what replaces the files is what was checked, never
  // the staged files, which the user's processes can change.
  lines->push_back(u"copy /b /y " + ScriptPathArgument(inputs.stagingFolder + kManifestFileName) +
                   u" " + ScriptPathArgument(ManifestCopyName(inputs)) + u" > nul");
  lines->push_back(u"IF ERRORLEVEL 1 GOTO FAILWRITE");
  std::u16string verify = ScriptPathArgument(inputs.programPath) + u" " + kVerifyCopiesOption +
                          u" " + ScriptPathArgument(ManifestCopyName(inputs));
  for (const UpdateStep* step : copies) {
    verify += u" " + ScriptPathArgument(ExtractFileName(step->source) + kVerifyCopySeparator +
                                        NewName(inputs, *step));
  }
  lines->push_back(verify);
  lines->push_back(u"IF ERRORLEVEL 1 GOTO FAILVERIFY");
  // Each replacement is followed by a test of its effect; a failed one jumps to the undoing of
  // the replacements before it.
  std::vector<std::u16string> undo;  // undo[k]: reverses replacement k
  for (const UpdateStep* step : order) {
    const std::u16string label = u"UNDO" + DecimalText(static_cast<int>(undo.size()));
    if (step->targetExists) {
      lines->push_back(u"copy /b /y " + ScriptPathArgument(step->target) + u" " +
                       ScriptPathArgument(BackupName(inputs, *step)) + u" > nul");
      lines->push_back(u"IF ERRORLEVEL 1 GOTO " + label);
    }
    lines->push_back(MoveLine(NewName(inputs, *step), step->target));
    lines->push_back(u"IF EXIST " + ScriptPathArgument(NewName(inputs, *step)) + u" GOTO " + label);
    undo.push_back(step->targetExists ? MoveLine(BackupName(inputs, *step), step->target)
                                      : MoveLine(step->target, NewName(inputs, *step)));
  }
  for (const UpdateStep& step : steps) {
    if (step.kind == UpdateStep::kDelete) {
      lines->push_back(u"del /f /q " + ScriptPathArgument(step.target));
    }
  }
  if (!inputs.uninstallKey.empty()) {
    lines->push_back(Tool(inputs, u"reg.exe") + u" add " +
                     ScriptPathArgument(u"HKLM\\" + inputs.uninstallKey) +
                     u" /v DisplayVersion /t REG_SZ /d " +
                     ScriptPathArgument(inputs.displayVersion) + u" /f /reg:32 > nul");
  }
  lines->push_back(u"GOTO CLEAN");
  // "UNDOk": replacement k failed; the replacements before it are reversed, last first.
  for (int k = static_cast<int>(undo.size()) - 1; k > 0; --k) {
    lines->push_back(u":UNDO" + DecimalText(k));
    lines->push_back(undo[k - 1]);
  }
  lines->push_back(u":UNDO0");
  // Why the update failed, for the next start to tell: a replacement undone, a copy into the
  // folder that failed, a program that did not end.
  const auto failure = [&inputs, lines](const char16_t* label, const char16_t* reason) {
    if (label != nullptr) lines->push_back(label);
    if (!inputs.failureRecord.empty()) {
      lines->push_back(u"echo " + std::u16string(reason) + u"> " +
                       ScriptPathArgument(inputs.failureRecord));
    }
    lines->push_back(u"GOTO CLEAN");
  };
  failure(nullptr, u"replace");
  failure(u":FAILWRITE", u"write");
  failure(u":FAILWAIT", u"wait");
  failure(u":FAILVERIFY", u"verify");
  lines->push_back(u":CLEAN");
  lines->push_back(u"IF EXIST " + ScriptPathArgument(ManifestCopyName(inputs)) + u" del /f /q " +
                   ScriptPathArgument(ManifestCopyName(inputs)));
  for (const UpdateStep* step : copies) {
    for (const std::u16string& name : {NewName(inputs, *step), BackupName(inputs, *step)}) {
      lines->push_back(u"IF EXIST " + ScriptPathArgument(name) + u" del /f /q " +
                       ScriptPathArgument(name));
    }
  }
}

// The start of the program again, in its former current folder, with its parameters.
void AppendRestart(const UpdateScriptInputs& inputs, const std::u16string& parameters,
                   std::vector<std::u16string>* lines) {
  if (!inputs.currentFolder.empty()) {
    lines->push_back(u"cd /d " + ScriptPathArgument(inputs.currentFolder));
  }
  lines->push_back(ScriptPathArgument(inputs.programPath) + parameters);
}

}  // namespace

std::vector<std::u16string> BuildRestartLines(const UpdateScriptInputs& inputs) {
  std::u16string parameters;
  if (inputs.restartFlag.empty() || !ScriptParameterText(inputs.parameterText, &parameters)) {
    return {};
  }
  for (const std::u16string& path :
       {inputs.programPath, inputs.currentFolder, inputs.restartFlag, inputs.systemFolder}) {
    if (HoldsLineBreak(path) || path.find(u'"') != std::u16string::npos ||
        path.size() > kMaxScriptPathLength) {
      return {};
    }
  }
  std::vector<std::u16string> lines;
  lines.push_back(u"setlocal DisableDelayedExpansion");
  lines.push_back(u"set NomikuWait=0");
  lines.push_back(u":WAIT");
  lines.push_back(u"IF EXIST " + ScriptPathArgument(inputs.restartFlag) + u" GOTO RESTART");
  lines.push_back(u"set /a NomikuWait+=1");
  lines.push_back(u"IF %NomikuWait% GEQ " + DecimalText(kRestartWaitSeconds) + u" GOTO RESTART");
  lines.push_back(Tool(inputs, u"ping.exe") + u" -n 2 127.0.0.1 > nul");
  lines.push_back(u"GOTO WAIT");
  lines.push_back(u":RESTART");
  lines.push_back(u"IF EXIST " + ScriptPathArgument(inputs.restartFlag) + u" del /f /q " +
                  ScriptPathArgument(inputs.restartFlag));
  // Started by this interpreter itself (not through "start", which may be a program of its own),
  // so that the program knows its restart by its parent.
  if (inputs.restartAfter) AppendRestart(inputs, parameters, &lines);
  lines.push_back(u"del %0");
  lines.push_back(u"exit");
  return lines;
}

std::vector<std::u16string> ReplaceableFiles(const std::u16string& programPath,
                                             const std::u16string& installedLibrary) {
  std::vector<std::u16string> files = {programPath};
  for (const Companion& companion : kCompanions) {
    switch (companion.kind) {
      case Companion::kJapaneseTexts:
      case Companion::kDocument:
        files.push_back(ChangeFileExt(programPath, companion.name));
        break;
      case Companion::kRetiredTool:
        break;  // removed, never replaced
      case Companion::kTool:
        files.push_back(ExtractFilePath(programPath) + companion.name);
        break;
    }
  }
  files.push_back(installedLibrary.empty() ? ExtractFilePath(programPath) + kLibraryFileName
                                           : installedLibrary);
  return files;
}

bool IsLeftoverCopyName(const std::u16string& fileName, const std::u16string& targetName) {
  const std::u16string newInfix = kNewCopyInfix;
  const std::u16string backupInfix = kBackupInfix;
  if (targetName.empty() ||
      fileName.size() != targetName.size() + newInfix.size() + kUniqueTagDigits) {
    return false;
  }
  for (size_t i = 0; i < targetName.size(); ++i) {
    if (AsciiUpper(fileName[i]) != AsciiUpper(targetName[i])) return false;
  }
  if (fileName.compare(targetName.size(), newInfix.size(), newInfix) != 0 &&
      fileName.compare(targetName.size(), backupInfix.size(), backupInfix) != 0) {
    return false;
  }
  for (size_t i = targetName.size() + newInfix.size(); i < fileName.size(); ++i) {
    const char16_t c = fileName[i];
    if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'))) return false;
  }
  return true;
}

std::u16string ProtectedScriptName(const std::u16string& uniqueTag) {
  return u"$$update" + uniqueTag + u".bat";
}

bool IsProtectedScriptName(const std::u16string& fileName) {
  const std::u16string prefix = u"$$update";
  const std::u16string suffix = u".bat";
  if (fileName.size() != prefix.size() + kUniqueTagDigits + suffix.size() ||
      fileName.compare(0, prefix.size(), prefix) != 0 ||
      fileName.compare(fileName.size() - suffix.size(), suffix.size(), suffix) != 0) {
    return false;
  }
  for (size_t i = prefix.size(); i < prefix.size() + kUniqueTagDigits; ++i) {
    const char16_t c = fileName[i];
    if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'))) return false;
  }
  return true;
}

std::u16string ScriptPathArgument(const std::u16string& path) {
  return u"\"" + ReplaceAll(path, u"%", u"%%") + u"\"";
}

bool ScriptParameterText(const std::u16string& text, std::u16string* line) {
  line->clear();
  if (HoldsLineBreak(text)) return false;
  bool quoted = false;
  for (const char16_t c : text) {
    if (c == u'"') {
      quoted = !quoted;
    } else if (c == u'%') {
      *line += u'%';
    } else if (!quoted && std::u16string(kOperators).find(c) != std::u16string::npos) {
      *line += u'^';
    }
    *line += c;
  }
  return true;
}

std::u16string CommandLineParameterText(const std::u16string& commandLine) {
  size_t end = 0;
  if (!commandLine.empty() && commandLine[0] == u'"') {
    end = commandLine.find(u'"', 1);
    end = end == std::u16string::npos ? commandLine.size() : end + 1;
  } else {
    end = commandLine.find_first_of(u" \t");
    if (end == std::u16string::npos) end = commandLine.size();
  }
  std::u16string rest = commandLine.substr(end);
  // A parameter glued to a quoted program name is still a parameter of its own.
  if (!rest.empty() && rest[0] != u' ' && rest[0] != u'\t') rest.insert(0, u" ");
  return rest;
}

std::vector<UpdateStep> PlanUpdateSteps(const UpdateScriptInputs& inputs,
                                        const UpdateScriptProbes& probes) {
  std::vector<UpdateStep> steps;
  const auto copy = [&steps, &probes](const std::u16string& source, const std::u16string& target) {
    steps.push_back({UpdateStep::kCopy, source, target, probes.FileExists(target)});
  };
  copy(inputs.packageProgram, inputs.programPath);

  const std::u16string packageFolder = ExtractFilePath(inputs.packageProgram);
  const std::u16string programFolder = ExtractFilePath(inputs.programPath);
  for (const Companion& companion : kCompanions) {
    const std::u16string source = ChangeFileExt(inputs.packageProgram, companion.name);
    const std::u16string local = ChangeFileExt(inputs.programPath, companion.name);
    switch (companion.kind) {
      case Companion::kJapaneseTexts:
        if (probes.IsJapaneseUserLocale() && probes.IsSourceNewer(source, local)) {
          copy(source, local);
        }
        break;
      case Companion::kDocument:
        if (inputs.copyDocuments && probes.IsSourceNewer(source, local)) copy(source, local);
        break;
      case Companion::kRetiredTool:
        if (probes.FileExists(local)) {
          steps.push_back({UpdateStep::kDelete, std::u16string(), local});
        }
        break;
      case Companion::kTool: {
        std::u16string tool = ChangeFileExt(packageFolder + companion.name, kToolPackageExtension);
        // A share that does not answer in time never turns the choice to the other file.
        const int32_t toolStamp = probes.FileStamp(tool, kToolProbeTimeoutMs);
        if (toolStamp == kStampNotAnswered) return {};
        if (toolStamp < 0) tool = packageFolder + companion.name;
        const std::u16string target = programFolder + companion.name;
        if (probes.IsSourceNewer(tool, target)) copy(tool, target);
        break;
      }
    }
  }

  if (inputs.libraryNewer) {
    copy(packageFolder + kLibraryFileName, inputs.installedLibrary.empty()
                                               ? programFolder + kLibraryFileName
                                               : inputs.installedLibrary);
  }
  return steps;
}

bool ScriptPathsFit(const UpdateScriptInputs& inputs, const std::vector<UpdateStep>& steps) {
  std::vector<std::u16string> paths = {inputs.programPath,   inputs.stagingFolder,
                                       inputs.programLock,   inputs.scriptMarker,
                                       inputs.currentFolder, inputs.failureRecord};
  // The longest names the commands use: the copies beside the targets, the staged files.
  for (const UpdateStep& step : steps) {
    paths.push_back(step.target);
    if (step.kind != UpdateStep::kCopy) continue;
    paths.push_back(NewName(inputs, step));
    paths.push_back(BackupName(inputs, step));
    paths.push_back(inputs.stagingFolder + ExtractFileName(step.source));
  }
  for (const std::u16string& path : paths) {
    if (path.size() > kMaxScriptPathLength) return false;
  }
  return true;
}

std::vector<std::u16string> BuildUpdateScriptLines(const UpdateScriptInputs& inputs,
                                                   const std::vector<UpdateStep>& steps) {
  std::u16string parameters;
  if (!ScriptParameterText(inputs.parameterText, &parameters)) return {};
  std::vector<std::u16string> paths = {
      inputs.programPath,    inputs.stagingFolder, inputs.systemFolder, inputs.programLock,
      inputs.scriptMarker,   inputs.currentFolder, inputs.uniqueTag,    inputs.uninstallKey,
      inputs.displayVersion, inputs.failureRecord, inputs.restartFlag};
  for (const UpdateStep& step : steps) {
    paths.push_back(step.source);
    paths.push_back(step.target);
  }
  for (const std::u16string& path : paths) {
    if (HoldsLineBreak(path) || path.find(u'"') != std::u16string::npos) return {};
  }
  if (!ScriptPathsFit(inputs, steps)) return {};

  std::vector<std::u16string> lines;
  // Delayed expansion would take "!" out of any text, quoted or not.
  lines.push_back(u"setlocal DisableDelayedExpansion");
  lines.push_back(u"call :REPLACE");
  // The update is over: a start made before this moment ends quietly, a later one (the restart
  // below among them) checks again.
  lines.push_back(u"echo done>> " + ScriptPathArgument(inputs.scriptMarker));
  if (!inputs.restartFlag.empty()) {
    lines.push_back(u"echo done> " + ScriptPathArgument(inputs.restartFlag));
  } else if (inputs.restartAfter) {
    AppendRestart(inputs, parameters, &lines);
  }
  lines.push_back(u"del %0");
  lines.push_back(u"exit");

  lines.push_back(u":REPLACE");
  // Wait until the program has ended (its lock file can be deleted); give up after a bounded
  // time, so that no script is left waiting for ever.
  lines.push_back(u"set NomikuWait=0");
  lines.push_back(u":WAIT");
  lines.push_back(u"del " + ScriptPathArgument(inputs.programLock));
  lines.push_back(u"IF NOT EXIST " + ScriptPathArgument(inputs.programLock) + u" GOTO COPY");
  lines.push_back(u"set /a NomikuWait+=1");
  lines.push_back(u"IF %NomikuWait% GEQ " + DecimalText(kScriptWaitSeconds) + u" GOTO FAILWAIT");
  // One second without output: the second echo request to the loopback address follows the
  // first after a second. Every Windows version (and Wine) has "ping"; not every one "timeout".
  lines.push_back(Tool(inputs, u"ping.exe") + u" -n 2 127.0.0.1 > nul");
  lines.push_back(u"GOTO WAIT");
  AppendReplacement(inputs, steps, &lines);
  lines.push_back(u"rd /s /q " +
                  ScriptPathArgument(WithoutTrailingBackslash(inputs.stagingFolder, 1)));
  lines.push_back(u"goto :EOF");
  return lines;
}

std::u16string JoinScriptLines(const std::vector<std::u16string>& lines) {
  std::u16string text;
  for (const std::u16string& line : lines) text += line + u"\r\n";
  return text;
}

}  // namespace nomiku

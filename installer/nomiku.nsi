; Installer of Nomiku: an installation for all users (the 32-bit program-files folder, entry under
; HKLM) or for the current user only (%LOCALAPPDATA%\Programs\Nomiku, entry under HKCU, no
; administrator rights), Start-menu shortcuts for the program and its guide, an "Apps & features"
; entry and an uninstaller that leaves the user's settings alone. Built by
; tools/make-installer.sh in three passes, so that the uninstaller carries version information
; of its own and waits for the removal whatever its command line:
;   1. with UNINSTALLER_ONLY defined: a small program whose only job is to write the removal
;      program (Uninstall.exe beside itself); it is run once at package time, and what it wrote
;      is signed when a certificate is configured;
;   2. with LAUNCHER defined: Uninstall.exe as installed, which reads its own command line (quoted
;      or not), runs the removal program from the temporary folder on its installation's folder,
;      waits for it and ends with its exit code (REMOVER: the file written in pass 1);
;   3. without either: the installer, which ships pass 2's program as a file (UNINSTALLER).
; Defines:
;   VERSION      the product version (1.1.0)
;   MAKER        the maker's name (publisher)
;   COPYRIGHT    the copyright line ("Copyright (C) <year> <maker>")
;   ICON         the program icon (.ico)
;   OUTFILE      the program to write
;   STAGE        (pass 3) folder holding Nomiku.exe, Vexal.dll, Nomiku.txt and Licenses.txt
;   REMOVER      (pass 2) the removal program written in pass 1
;   UNINSTALLER  (pass 3) the uninstaller made in pass 2
;   MSI_UPGRADE_CODE  the MSI package's upgrade code ({...})
;   PROGRAM_FILE, LIBRARY_FILE, GUIDE_FILE  the files of the program, its library and its guide
;   WINDOW_CLASS the class of the program's main window
;   SIGN         (optional, passes 2 and 3) a command that signs and verifies the file given as
;                its argument
;
; Silent installation: Nomiku-<version>-setup.exe /S [/ALLUSERS | /CURRENTUSER] [/ALLOWDOWNGRADE]
;                      [/LOG=<file>] [/D=<folder>]
; Silent removal:      "<folder>\Uninstall.exe" /S [/LOG=<file>] [_?=<folder>]
; The switches with a value may be quoted whole ("/D=C:\My Folder") or in their value
; (/D="C:\My Folder"); unquoted, /D= and _?= come last and take the rest of the line. The
; uninstaller returns when the removal is done, with or without _?=.
; Exit codes: 0 done; 1 cancelled by the user; 2 failed (for example no right to write the
; folder, a file in use, a switch not understood; nothing was changed); 3 Nomiku is running and
; did not close (nothing was changed); 4 a newer version is installed (a downgrade needs
; /ALLOWDOWNGRADE); 5 Nomiku is installed by its MSI package (nothing was changed).

Unicode true
SetCompressor /SOLID lzma
; Administrator rights are asked for only where an installation for all users needs them.
RequestExecutionLevel user
ManifestDPIAware true
AllowSkipFiles off

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "WordFunc.nsh"
!include "nsDialogs.nsh"

!define PRODUCT "Nomiku"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Nomiku"
; MSI_UPGRADE_CODE (given by tools/make-installer.sh, from installer/nomiku.wxs): the MSI
; package's installations are registered under it.
!ifndef MSI_UPGRADE_CODE
!error "MSI_UPGRADE_CODE is not defined"
!endif
; The product's names (given by tools/make-installer.sh, from cmake/product_names.cmake): the
; program's, the library's and the guide's files, and the class of the main window, which
; tells a running program.
!ifndef PROGRAM_FILE
!error "PROGRAM_FILE is not defined"
!endif
!ifndef LIBRARY_FILE
!error "LIBRARY_FILE is not defined"
!endif
!ifndef GUIDE_FILE
!error "GUIDE_FILE is not defined"
!endif
!ifndef WINDOW_CLASS
!error "WINDOW_CLASS is not defined"
!endif
!define SHORTCUT_NAME "Nomiku"
!define GUIDE_NAME_ENGLISH "Nomiku Guide"
!define GUIDE_NAME_JAPANESE "Nomiku 説明書"
; The files of an installation, and the folders beside them that an installation uses for a
; moment: the new files are written into NEW_DIR, the old ones kept in OLD_DIR until the new
; ones are all in place.
!define FILES "${PROGRAM_FILE} ${LIBRARY_FILE} ${GUIDE_FILE} Licenses.txt Uninstall.exe"
!define FILE_COUNT 5
!define NEW_DIR "~nomiku-new"
!define OLD_DIR "~nomiku-old"
; How long a running program has to close.
!define CLOSE_WAIT_MS 20000
!define EXIT_CANCELLED 1
!define EXIT_FAILED 2
!define EXIT_RUNNING 3
!define EXIT_DOWNGRADE 4
!define EXIT_MSI 5

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
BrandingText "${MAKER}"

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "CompanyName" "${MAKER}"
!ifdef UNINSTALLER_ONLY
; The removal program written by this pass carries this block.
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} ${VERSION} Uninstaller"
VIAddVersionKey /LANG=0 "OriginalFilename" "Uninstall.exe"
!else ifdef LAUNCHER
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} ${VERSION} Uninstaller"
VIAddVersionKey /LANG=0 "OriginalFilename" "Uninstall.exe"
!else
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} ${VERSION} Setup"
VIAddVersionKey /LANG=0 "OriginalFilename" "Nomiku-${VERSION}-setup.exe"
!endif
VIAddVersionKey /LANG=0 "LegalCopyright" "${COPYRIGHT}"

!ifdef SIGN
!finalize `${SIGN} "%1"` = 0
!endif

!ifdef UNINSTALLER_ONLY
!define UN "un."
!else
!define UN ""
!endif

Var LogHandle
; Folders of this installation: $INSTDIR, and an earlier installation elsewhere (OldDir).
Var OldDir
; "all" or "current"
Var Scope
Var Asked
Var Blocking
Var OwnSession

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!ifdef LAUNCHER
SilentInstall silent
!else
!define MUI_ABORTWARNING
!ifdef UNINSTALLER_ONLY
!define MUI_CUSTOMFUNCTION_UNABORT un.LogAbort
!else
!define MUI_CUSTOMFUNCTION_ABORT LogAbort
!endif
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_FUNCTION RunAsUser
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\${GUIDE_FILE}"
!define MUI_FINISHPAGE_SHOWREADME_TEXT "$(ShowGuide)"

!ifdef UNINSTALLER_ONLY
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!else
!insertmacro MUI_PAGE_WELCOME
Page custom ScopePage ScopePageLeave
!define MUI_PAGE_CUSTOMFUNCTION_PRE DirectoryPre
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!endif
!endif

; The first language is the fallback; the system's language picks Japanese where it is set.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Japanese"

; The language files' uninstall button is in half-width katakana.
LangString ^UninstallBtn ${LANG_JAPANESE} "アンインストール(&U)"
LangString ShowGuide ${LANG_ENGLISH} "Show the guide"
LangString ShowGuide ${LANG_JAPANESE} "説明書を表示する"
LangString GuideName ${LANG_ENGLISH} "${GUIDE_NAME_ENGLISH}"
LangString GuideName ${LANG_JAPANESE} "${GUIDE_NAME_JAPANESE}"
LangString ShortcutComment ${LANG_ENGLISH} "Scientific calculator"
LangString ShortcutComment ${LANG_JAPANESE} "関数電卓"
LangString GuideComment ${LANG_ENGLISH} "Nomiku user guide"
LangString GuideComment ${LANG_JAPANESE} "Nomiku の説明書"
LangString ScopeTitle ${LANG_ENGLISH} "Who uses Nomiku"
LangString ScopeTitle ${LANG_JAPANESE} "Nomiku を使うユーザー"
LangString ScopeText ${LANG_ENGLISH} "Install Nomiku for:"
LangString ScopeText ${LANG_JAPANESE} "Nomiku をインストールする対象:"
LangString ScopeAll ${LANG_ENGLISH} "Anyone who uses this computer (needs administrator rights)"
LangString ScopeAll ${LANG_JAPANESE} "このコンピューターのすべてのユーザー (管理者の権限が必要です)"
LangString ScopeCurrent ${LANG_ENGLISH} "Only for me"
LangString ScopeCurrent ${LANG_JAPANESE} "自分だけ"
LangString AskClose ${LANG_ENGLISH} "Nomiku is running. Close it and continue?$\n$\n(OK closes Nomiku; its settings are saved. Cancel stops here and changes nothing.)"
LangString AskClose ${LANG_JAPANESE} "Nomiku が起動中です。終了して続けますか?$\n$\n(OK で Nomiku を終了します。設定は保存されます。キャンセルでは何も変更せずに中止します。)"
LangString StillRunning ${LANG_ENGLISH} "Nomiku did not close (a message may be open in it):$\n$Blocking$\nClose it and choose Retry, or Cancel: nothing was changed."
LangString StillRunning ${LANG_JAPANESE} "Nomiku が終了しませんでした (メッセージが表示されているかもしれません):$\n$Blocking$\n終了してから「再試行」を押してください。「キャンセル」では何も変更しません。"
LangString OtherSession ${LANG_ENGLISH} "Nomiku of this folder is running in another user's session:$\n$Blocking$\nIt cannot be closed from here. Nothing was changed."
LangString OtherSession ${LANG_JAPANESE} "このフォルダの Nomiku が別のユーザーのセッションで起動中です:$\n$Blocking$\nここからは終了できません。何も変更していません。"
LangString NewerInstalled ${LANG_ENGLISH} "A newer version of Nomiku ($R1) is installed. Nothing was changed. (To install this older version anyway, start the installer with /ALLOWDOWNGRADE.)"
LangString NewerInstalled ${LANG_JAPANESE} "新しいバージョンの Nomiku ($R1) がインストールされています。何も変更していません。(古いバージョンを入れるには /ALLOWDOWNGRADE を付けて起動してください。)"
LangString CannotWrite ${LANG_ENGLISH} "Nomiku cannot be installed into $INSTDIR (no right to write there). Nothing was changed."
LangString CannotWrite ${LANG_JAPANESE} "$INSTDIR にインストールできません (書き込みの権限がありません)。何も変更していません。"
LangString CannotRegister ${LANG_ENGLISH} "Nomiku's entry cannot be written into the registry (no right to). Nothing was changed."
LangString CannotRegister ${LANG_JAPANESE} "Nomiku の登録情報をレジストリに書き込めません (権限がありません)。何も変更していません。"
LangString InUse ${LANG_ENGLISH} "$R3 is in use by another program. Nothing was changed; close that program and install again."
LangString InUse ${LANG_JAPANESE} "$R3 が別のプログラムで使用中です。何も変更していません。そのプログラムを終了してからもう一度インストールしてください。"
LangString BadSwitch ${LANG_ENGLISH} "The switch $R3 is not understood (a quote not closed, or no folder). Nothing was changed."
LangString BadSwitch ${LANG_JAPANESE} "スイッチ $R3 を解釈できません (引用符が閉じていないか、フォルダがありません)。何も変更していません。"
LangString BothScopes ${LANG_ENGLISH} "/ALLUSERS and /CURRENTUSER cannot be given together. Nothing was changed."
LangString BothScopes ${LANG_JAPANESE} "/ALLUSERS と /CURRENTUSER は同時に指定できません。何も変更していません。"
LangString NeedsAdmin ${LANG_ENGLISH} "An installation for all users needs administrator rights. Nothing was changed."
LangString NeedsAdmin ${LANG_JAPANESE} "すべてのユーザー向けのインストールには管理者の権限が必要です。何も変更していません。"
LangString NoLog ${LANG_ENGLISH} "The log file $R3 cannot be written. Nothing was changed."
LangString NoLog ${LANG_JAPANESE} "ログ ファイル $R3 に書き込めません。何も変更していません。"
LangString MsiInstalled ${LANG_ENGLISH} "Nomiku is installed from its MSI package (version $R1). Remove or upgrade it with the MSI package (msiexec). Nothing was changed."
LangString MsiInstalled ${LANG_JAPANESE} "Nomiku は MSI パッケージ (バージョン $R1) でインストールされています。MSI パッケージ (msiexec) で削除または更新してください。何も変更していません。"

; ---- Logging -------------------------------------------------------------------------------------
; What is done goes to the progress page (in place of NSIS's own lines) and, with /LOG=<file>, to
; that file (UTF-16 with a byte-order mark; appended to).
!macro LOG text
  Push "${text}"
  Call ${UN}WriteLog
!macroend
!define LOG "!insertmacro LOG"

; Ends the run with an exit code; the log says why.
!macro QUIT code text
  ${LOG} "${text}"
  ${LOG} "Exit code ${code}."
  SetErrorLevel ${code}
  Call ${UN}CloseLog
  Quit
!macroend

; ---- Command line --------------------------------------------------------------------------------
; FindSwitch: looks for the switch $R5 (for example "/D=") in the parameters $R6, written as
; $R5<value>, "$R5<value>" or $R5"<value>". An unquoted value ends at the next blank, or with
; $R7 = "end" at the end of the line. Out: $R8 = "found", "" (not given) or "bad" (a quote
; not closed, or an empty value); $R9 = the value; $R4 = the parameters without the switch.
!macro SWITCH_FUNCTIONS un
Function ${un}FindSwitch
  Push $0
  Push $1
  Push $2
  Push $3
  Push $4
  StrCpy $R8 ""
  StrCpy $R9 ""
  StrCpy $R4 $R6
  StrLen $1 $R6
  StrLen $3 $R5
  StrCpy $0 0
  ${DoWhile} $0 < $1
    StrCpy $2 $R6 1 $0
    ${If} $2 == " "
      IntOp $0 $0 + 1
      ${Continue}
    ${EndIf}
    ; A parameter starts at $0; $4 is where it ends.
    StrCpy $4 $0
    ${If} $2 == '"'
      ; Quoted whole.
      IntOp $4 $4 + 1
      StrCpy $2 $R6 $3 $4
      ${DoUntil} $4 >= $1
        IntOp $4 $4 + 1
        StrCpy $R9 $R6 1 $4
      ${LoopUntil} $R9 == '"'
      ${If} $4 >= $1
        ${If} $2 == $R5
          StrCpy $R8 "bad"
        ${EndIf}
        ${Break}
      ${EndIf}
      ${If} $2 == $R5
        IntOp $2 $0 + 1
        IntOp $2 $2 + $3
        IntOp $R9 $4 - $2
        StrCpy $R9 $R6 $R9 $2
        StrCpy $R8 "found"
      ${EndIf}
      IntOp $4 $4 + 1
    ${Else}
      StrCpy $2 $R6 $3 $0
      IntOp $4 $0 + $3
      StrCpy $R9 $R6 1 $4
      ${If} $2 == $R5
      ${AndIf} $R9 == '"'
        ; Quoted value.
        ${DoUntil} $4 >= $1
          IntOp $4 $4 + 1
          StrCpy $R9 $R6 1 $4
        ${LoopUntil} $R9 == '"'
        ${If} $4 >= $1
          StrCpy $R8 "bad"
          ${Break}
        ${EndIf}
        IntOp $2 $0 + $3
        IntOp $2 $2 + 1
        IntOp $R9 $4 - $2
        StrCpy $R9 $R6 $R9 $2
        StrCpy $R8 "found"
        IntOp $4 $4 + 1
      ${ElseIf} $2 == $R5
      ${AndIf} $R7 == "end"
        StrCpy $R9 $R6 "" $4
        StrCpy $4 $1
        StrCpy $R8 "found"
      ${Else}
        StrCpy $4 $0
        ${DoUntil} $4 >= $1
          IntOp $4 $4 + 1
          StrCpy $R9 $R6 1 $4
        ${LoopUntil} $R9 == " "
        ${If} $2 == $R5
          IntOp $2 $0 + $3
          IntOp $R9 $4 - $2
          StrCpy $R9 $R6 $R9 $2
          StrCpy $R8 "found"
        ${EndIf}
      ${EndIf}
    ${EndIf}
    ${If} $R8 == "found"
      ; Blanks at the end of a value are the line's, and an empty value is none.
      ${DoWhile} $R9 != ""
        StrCpy $2 $R9 1 -1
        ${If} $2 != " "
          ${Break}
        ${EndIf}
        StrCpy $R9 $R9 -1
      ${Loop}
      ${If} $R9 == ""
        StrCpy $R8 "bad"
      ${EndIf}
      StrCpy $2 $R6 $0
      StrCpy $R4 $R6 "" $4
      StrCpy $R4 "$2$R4"
      ${Break}
    ${EndIf}
    StrCpy $0 $4
  ${Loop}
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

; HasFlag: $R8 = 1 when the parameters $R6 hold the switch $R5 (for example "/S") on its own,
; quoted or not.
Function ${un}HasFlag
  StrCpy $R8 0
  ; (What comes before a word found is never empty: "x" stands first.)
  ${WordFind} "x $R6 x" " $R5 " "E+1{" $R9
  ${IfNot} ${Errors}
    StrCpy $R8 1
  ${EndIf}
  ClearErrors
  ${WordFind} "x $R6 x" ' "$R5" ' "E+1{" $R9
  ${IfNot} ${Errors}
    StrCpy $R8 1
  ${EndIf}
  ClearErrors
FunctionEnd

; OpenLog: opens the file of /LOG=<file>, if given; ends the run with EXIT_FAILED when it cannot
; be written or the switch is not understood.
Function ${un}OpenLog
  ${GetParameters} $R6
  StrCpy $R5 "/LOG="
  StrCpy $R7 ""
  Call ${un}FindSwitch
  ${If} $R8 == "bad"
    StrCpy $R3 "/LOG="
    MessageBox MB_OK|MB_ICONSTOP "$(BadSwitch)" /SD IDOK
    SetErrorLevel ${EXIT_FAILED}
    Quit
  ${ElseIf} $R8 == "found"
    ClearErrors
    FileOpen $LogHandle "$R9" a
    ${If} ${Errors}
      StrCpy $LogHandle ""
      StrCpy $R3 "$R9"
      MessageBox MB_OK|MB_ICONSTOP "$(NoLog)" /SD IDOK
      SetErrorLevel ${EXIT_FAILED}
      Quit
    ${EndIf}
    FileSeek $LogHandle 0 END $0
    ${If} $0 = 0
      FileWriteWord $LogHandle 0xFEFF
    ${EndIf}
  ${EndIf}
FunctionEnd

Function ${un}WriteLog
  Exch $0
  Push $1
  Push $2
  Push $3
  Push $4
  Push $5
  Push $6
  Push $7
  SetDetailsPrint both
  DetailPrint "$0"
  SetDetailsPrint none
  ${If} $LogHandle != ""
    ${GetTime} "" "L" $1 $2 $3 $4 $5 $6 $7
    FileWriteUTF16LE $LogHandle "$3-$2-$1 $5:$6:$7  $0$\r$\n"
  ${EndIf}
  Pop $7
  Pop $6
  Pop $5
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

Function ${un}CloseLog
  ${If} $LogHandle != ""
    FileClose $LogHandle
    StrCpy $LogHandle ""
  ${EndIf}
FunctionEnd

; ReadScope: /ALLUSERS or /CURRENTUSER into $Scope ("all", "current", or "" when neither);
; both together end the run.
Function ${un}ReadScope
  StrCpy $Scope ""
  ${GetParameters} $R6
  StrCpy $R5 "/ALLUSERS"
  Call ${un}HasFlag
  ${If} $R8 = 1
    StrCpy $Scope "all"
  ${EndIf}
  StrCpy $R5 "/CURRENTUSER"
  Call ${un}HasFlag
  ${If} $R8 = 1
    ${If} $Scope == "all"
      MessageBox MB_OK|MB_ICONSTOP "$(BothScopes)" /SD IDOK
      !insertmacro QUIT ${EXIT_FAILED} "Both /ALLUSERS and /CURRENTUSER were given."
    ${EndIf}
    StrCpy $Scope "current"
  ${EndIf}
FunctionEnd

; UseScope: the shell folders and the registry root (SHCTX) of $Scope.
Function ${un}UseScope
  ${If} $Scope == "current"
    SetShellVarContext current
  ${Else}
    SetShellVarContext all
  ${EndIf}
FunctionEnd

; RunElevated: starts $R6 with the parameters $R5 with administrator rights (the system asks the
; user) and waits for it; $R0 = its exit code, or EXIT_CANCELLED when it was not started.
Function ${un}RunElevated
  Push $0
  Push $1
  ; SHELLEXECUTEINFOW (60 bytes); SEE_MASK_NOCLOSEPROCESS; the process handle at offset 56.
  System::Call '*(i 60, i 0x40, p $HWNDPARENT, w "runas", w R6, w R5, p 0, i 1, p 0, p 0, p 0, p 0, i 0, p 0, p 0) p .r0'
  System::Call 'shell32::ShellExecuteExW(p r0) i .r1'
  StrCpy $R0 ${EXIT_CANCELLED}
  ${If} $1 <> 0
    System::Call '*$0(i, i, p, p, p, p, p, i, p, p, p, p, i, p, p .r1)'
    System::Call 'kernel32::WaitForSingleObject(p r1, i -1)'
    System::Call 'kernel32::GetExitCodeProcess(p r1, *i .R0)'
    System::Call 'kernel32::CloseHandle(p r1)'
  ${EndIf}
  System::Free $0
  Pop $1
  Pop $0
FunctionEnd

; IsAdmin: $R8 = 1 when this process has administrator rights.
Function ${un}IsAdmin
  StrCpy $R8 0
  System::Call 'shell32::IsUserAnAdmin() i .R8'
  ${If} $R8 <> 0
    StrCpy $R8 1
  ${EndIf}
FunctionEnd
!macroend

; ---- A running Nomiku ----------------------------------------------------------------------------
; Only the programs of this installation's folders count ($INSTDIR and OldDir); a copy elsewhere
; (a portable one, say) is left alone.
!macro RUNNING_FUNCTIONS un
; ProcessOf: $1 = the full path of the program of process $0, and $2 = the name of the user it
; runs as when it runs in another session ("" in this session); $1 = "" when it cannot be read.
Function ${un}ProcessOf
  Push $3
  Push $4
  Push $5
  Push $6
  Push $7
  StrCpy $1 ""
  StrCpy $2 ""
  ; PROCESS_QUERY_LIMITED_INFORMATION
  System::Call 'kernel32::OpenProcess(i 0x1000, i 0, i r0) p .r3'
  ${If} $3 P<> 0
    System::Call 'kernel32::QueryFullProcessImageNameW(p r3, i 0, w .r1, *i ${NSIS_MAX_STRLEN}) i .r4'
    ${If} $4 = 0
      StrCpy $1 ""
    ${EndIf}
    System::Call 'kernel32::ProcessIdToSessionId(i r0, *i .r4) i .r5'
    ${If} $5 <> 0
    ${AndIf} $4 <> $OwnSession
      StrCpy $2 "?"
      ; TOKEN_QUERY; TOKEN_USER begins with the pointer to the user's SID.
      System::Call 'advapi32::OpenProcessToken(p r3, i 8, *p .r5) i .r4'
      ${If} $4 <> 0
        System::Alloc 256
        Pop $6
        System::Call 'advapi32::GetTokenInformation(p r5, i 1, p r6, i 256, *i .r4) i .r4'
        ${If} $4 <> 0
          System::Call '*$6(p .r7)'
          System::Call 'advapi32::LookupAccountSidW(p 0, p r7, w .r2, *i ${NSIS_MAX_STRLEN}, w .r4, *i ${NSIS_MAX_STRLEN}, *i .r7) i .r7'
          ${If} $7 = 0
            StrCpy $2 "?"
          ${ElseIf} $4 != ""
            StrCpy $2 "$4\$2"
          ${EndIf}
        ${EndIf}
        System::Free $6
        System::Call 'kernel32::CloseHandle(p r5)'
      ${EndIf}
    ${EndIf}
    System::Call 'kernel32::CloseHandle(p r3)'
  ${EndIf}
  Pop $7
  Pop $6
  Pop $5
  Pop $4
  Pop $3
FunctionEnd

; ScanRunning: $R0 = the number of this installation's programs running in this session, $R1
; the number in other sessions; $Blocking names them, one a line. With $R4 = 1 each of this
; session's that has shown its window and was not asked yet is asked once to close (WM_CLOSE,
; so that it saves its settings).
Function ${un}ScanRunning
  Push $0
  Push $1
  Push $2
  Push $3
  Push $5
  Push $6
  Push $7
  Push $8
  Push $9
  StrCpy $R0 0
  StrCpy $R1 0
  StrCpy $Blocking ""
  System::Call 'kernel32::CreateToolhelp32Snapshot(i 2, i 0) p .r6'
  ${If} $6 P<> -1
    ; PROCESSENTRY32W: nine 32-bit fields (the process number third), then the file name
    ; (260 UTF-16 units).
    System::Alloc 556
    Pop $7
    System::Call '*$7(i 556)'
    System::Call 'kernel32::Process32FirstW(p r6, p r7) i .r8'
    ${DoWhile} $8 <> 0
      System::Call '*$7(i, i, i .r0, i, i, i, i, i, i, &w260 .r3)'
      ${If} $3 == "${PROGRAM_FILE}"
        Call ${un}ProcessOf
        StrCpy $3 0
        ${If} $1 == "$INSTDIR\${PROGRAM_FILE}"
          StrCpy $3 1
        ${ElseIf} $OldDir != ""
        ${AndIf} $1 == "$OldDir\${PROGRAM_FILE}"
          StrCpy $3 1
        ${EndIf}
        ${If} $3 = 1
        ${AndIf} $2 != ""
          IntOp $R1 $R1 + 1
          StrCpy $Blocking "$Blocking$1 (process $0, user $2)$\n"
        ${ElseIf} $3 = 1
          IntOp $R0 $R0 + 1
          StrCpy $Blocking "$Blocking$1 (process $0)$\n"
          ClearErrors
          ${WordFind} "x$Asked" ";$0;" "E+1{" $9
          ${If} ${Errors}
          ${AndIf} $R4 = 1
            ; Its main windows (one, unless it is still starting).
            StrCpy $5 0
            StrCpy $9 0
            ${Do}
              FindWindow $5 "${WINDOW_CLASS}" "" 0 $5
              ${If} $5 = 0
                ${Break}
              ${EndIf}
              System::Call 'user32::GetWindowThreadProcessId(p r5, *i .r2)'
              ${If} $2 = $0
                System::Call 'user32::PostMessageW(p r5, i 0x10, p 0, p 0)'
                StrCpy $9 1
              ${EndIf}
            ${Loop}
            ${If} $9 = 1
              StrCpy $Asked "$Asked;$0;"
              ${LOG} "Asked $1 (process $0) to close."
            ${EndIf}
          ${EndIf}
          ClearErrors
        ${EndIf}
      ${EndIf}
      System::Call 'kernel32::Process32NextW(p r6, p r7) i .r8'
    ${Loop}
    System::Free $7
    System::Call 'kernel32::CloseHandle(p r6)'
  ${EndIf}
  Pop $9
  Pop $8
  Pop $7
  Pop $6
  Pop $5
  Pop $3
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

; CloseRunning: asks each of this installation's programs once to close and waits at most
; CLOSE_WAIT_MS for all of them to end; $R0 = the number still running in this session, $R1
; the number in other sessions (which cannot be asked; not waited for).
Function ${un}CloseRunning
  Push $0
  Push $R4
  StrCpy $0 0
  StrCpy $R4 1
  ${Do}
    Call ${un}ScanRunning
    ${If} $R0 = 0
    ${OrIf} $0 >= ${CLOSE_WAIT_MS}
      ${Break}
    ${EndIf}
    Sleep 250
    IntOp $0 $0 + 250
  ${Loop}
  Pop $R4
  Pop $0
FunctionEnd

; EnsureNotRunning: closes this installation's running programs (the wizard asks first); ends the
; run with exit code EXIT_RUNNING (EXIT_CANCELLED when the user cancels) before anything was
; changed. A program that does not end is named; the wizard offers to try again.
Function ${un}EnsureNotRunning
  Push $R4
  System::Call 'kernel32::GetCurrentProcessId() i .s'
  System::Call 'kernel32::ProcessIdToSessionId(i s, *i .s)'
  Pop $OwnSession
  StrCpy $R4 0
  Call ${un}ScanRunning
  ${If} $R1 <> 0
    ${LOG} "Running in another session: $Blocking"
    MessageBox MB_OK|MB_ICONSTOP "$(OtherSession)" /SD IDOK
    !insertmacro QUIT ${EXIT_RUNNING} "Nomiku of this installation runs in another session; nothing was changed."
  ${EndIf}
  ${If} $R0 = 0
    Pop $R4
    Return
  ${EndIf}
  ${IfNot} ${Silent}
    MessageBox MB_OKCANCEL|MB_ICONEXCLAMATION "$(AskClose)" IDOK close
    !insertmacro QUIT ${EXIT_CANCELLED} "Cancelled by the user: Nomiku is running."
  ${EndIf}
close:
  Call ${un}CloseRunning
  ${If} $R1 <> 0
    MessageBox MB_OK|MB_ICONSTOP "$(OtherSession)" /SD IDOK
    !insertmacro QUIT ${EXIT_RUNNING} "Nomiku of this installation runs in another session: $Blocking"
  ${EndIf}
  ${If} $R0 <> 0
    ${LOG} "Did not close: $Blocking"
    ${IfNot} ${Silent}
      ; Asked again only when the user says so.
      StrCpy $Asked ""
      MessageBox MB_RETRYCANCEL|MB_ICONSTOP "$(StillRunning)" IDRETRY close
    ${EndIf}
    !insertmacro QUIT ${EXIT_RUNNING} "Nomiku did not close; nothing was changed."
  ${EndIf}
  Pop $R4
FunctionEnd

; ClearTemporaryCopies: the copies of uninstallers (NSIS's ~nsu*.tmp folders in the temporary
; folder) that earlier removals left; one in use stays.
Function ${un}ClearTemporaryCopies
  Push $0
  Push $1
  FindFirst $0 $1 "$TEMP\~nsu*.tmp"
  ${DoWhile} $1 != ""
    ${If} "$TEMP\$1" != "$EXEDIR"
      RMDir /r "$TEMP\$1"
    ${EndIf}
    FindNext $0 $1
  ${Loop}
  FindClose $0
  Pop $1
  Pop $0
FunctionEnd

; ReleaseOwnFile: closes the handle this program keeps open on its own file (it reads its data
; from there; by now everything is read). That handle does not share deletion, so while it is
; open the file cannot even be moved. The handle is found by the file's identity (volume serial
; number and file index), whatever the spelling of its path.
Function ${un}ReleaseOwnFile
  Push $0
  Push $1
  Push $2
  Push $3
  Push $4
  Push $5
  Push $6
  Push $7
  ; BY_HANDLE_FILE_INFORMATION: 52 bytes; serial number at 28, file index at 44 and 48.
  System::Alloc 52
  Pop $1
  ; FILE_READ_ATTRIBUTES, sharing everything, OPEN_EXISTING.
  System::Call 'kernel32::CreateFileW(w "$EXEPATH", i 0x80, i 7, p 0, i 3, i 0, p 0) p .r0'
  ${If} $0 P<> -1
    System::Call 'kernel32::GetFileInformationByHandle(p r0, p r1) i .r2'
    System::Call '*$1(i, l, l, l, i .r3, i, i, i, i .r4, i .r5)'
    System::Call 'kernel32::CloseHandle(p r0)'
    ${If} $2 <> 0
      StrCpy $0 4
      ${Do}
        ; FILE_TYPE_DISK
        System::Call 'kernel32::GetFileType(p r0) i .r2'
        ${If} $2 = 1
          System::Call 'kernel32::GetFileInformationByHandle(p r0, p r1) i .r2'
          ${If} $2 <> 0
            System::Call '*$1(i, l, l, l, i .r2, i, i, i, i .r6, i .r7)'
            ${If} $2 = $3
            ${AndIf} $6 = $4
            ${AndIf} $7 = $5
              System::Call 'kernel32::CloseHandle(p r0)'
            ${EndIf}
          ${EndIf}
        ${EndIf}
        IntOp $0 $0 + 4
      ${LoopUntil} $0 > 0x2000
    ${EndIf}
  ${EndIf}
  System::Free $1
  Pop $7
  Pop $6
  Pop $5
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

; RemoveCreatedFolders: removes, while they are empty, the folders named in $R6 (separated by
; "|", the deepest first) that an installation created.
Function ${un}RemoveCreatedFolders
  Push $0
  Push $1
  StrCpy $0 1
  ${Do}
    ClearErrors
    ${WordFind} "$R6|" "|" "E+$0" $1
    ${If} ${Errors}
    ${OrIf} $1 == ""
      ${Break}
    ${EndIf}
    RMDir "$1"
    IntOp $0 $0 + 1
  ${Loop}
  ClearErrors
  Pop $1
  Pop $0
FunctionEnd
!macroend

!ifdef UNINSTALLER_ONLY
; ---- Pass 1: writing the removal program ---------------------------------------------------------
!insertmacro SWITCH_FUNCTIONS "un."
!insertmacro RUNNING_FUNCTIONS "un."

Function .onInit
  ClearErrors
  WriteUninstaller "$EXEDIR\Uninstall.exe"
  ${If} ${Errors}
    SetErrorLevel ${EXIT_FAILED}
  ${Else}
    SetErrorLevel 0
  ${EndIf}
  Quit
FunctionEnd

Section
SectionEnd

!else ifdef LAUNCHER
; ---- Pass 2: Uninstall.exe -----------------------------------------------------------------------
!insertmacro SWITCH_FUNCTIONS ""
!insertmacro RUNNING_FUNCTIONS ""

; Runs the removal program (written to the temporary folder) on the folder of _?=, or this
; program's own, and ends with its exit code. This program's own file is released first, so that
; the removal can move it away while it waits.
; This program shows nothing itself: the removal program has the pages (none with /S).
Section
  ${GetParameters} $R6
  StrCpy $R5 "/S"
  Call HasFlag
  StrCpy $3 $R8
  StrCpy $R5 "_?="
  StrCpy $R7 "end"
  Call FindSwitch
  ${If} $R8 == "bad"
    StrCpy $R3 "_?="
    ${If} $3 = 0
      MessageBox MB_OK|MB_ICONSTOP "$(BadSwitch)"
    ${EndIf}
    SetErrorLevel ${EXIT_FAILED}
    Quit
  ${EndIf}
  StrCpy $0 "$EXEDIR"
  ${If} $R8 == "found"
    StrCpy $0 "$R9"
  ${EndIf}
  ; The scope is the entry's that names this folder; all users when no entry does.
  StrCpy $1 "/ALLUSERS"
  ReadRegStr $2 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $2 == $0
    StrCpy $1 "/CURRENTUSER"
  ${EndIf}
  InitPluginsDir
  SetOutPath "$PLUGINSDIR"
  ClearErrors
  File "/oname=$PLUGINSDIR\Uninstall.exe" "${REMOVER}"
  ${If} ${Errors}
    SetErrorLevel ${EXIT_FAILED}
    Quit
  ${EndIf}
  Call ReleaseOwnFile
  StrCpy $R6 "$PLUGINSDIR\Uninstall.exe"
  StrCpy $R5 "$R4 $1 _?=$0"
  Call IsAdmin
  ${If} $1 == "/ALLUSERS"
  ${AndIf} $R8 = 0
    Call RunElevated
  ${Else}
    ClearErrors
    ExecWait '"$R6" $R5' $R0
    ${If} ${Errors}
      StrCpy $R0 ${EXIT_FAILED}
    ${EndIf}
  ${EndIf}
  SetErrorLevel $R0
SectionEnd

!else
; ---- Pass 3: installation ------------------------------------------------------------------------
!insertmacro SWITCH_FUNCTIONS ""
!insertmacro RUNNING_FUNCTIONS ""

Var DirGiven
Var CreatedFolders
Var ScopeAll
Var ScopeCurrent

; DefaultFolder: $INSTDIR from the scope's entry (an installed version is upgraded where it is),
; else the scope's usual folder; a folder given with /D= stays.
Function DefaultFolder
  ${If} $DirGiven == ""
    ReadRegStr $INSTDIR SHCTX "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $INSTDIR == ""
      ${If} $Scope == "current"
        StrCpy $INSTDIR "$LOCALAPPDATA\Programs\${PRODUCT}"
      ${Else}
        StrCpy $INSTDIR "$PROGRAMFILES\${PRODUCT}"
      ${EndIf}
    ${EndIf}
  ${EndIf}
FunctionEnd

; CheckScope: with an installation for all users and no administrator rights, starts this
; installer again with them (/ALLUSERS) and ends with its exit code. Then refuses a downgrade
; and an installation of the MSI package.
Function CheckScope
  ${If} $Scope == "all"
    Call IsAdmin
    ${If} $R8 = 0
      ${GetParameters} $R5
      StrCpy $R5 "$R5 /ALLUSERS"
      ${If} $DirGiven != ""
        StrCpy $R5 '$R5 "/D=$INSTDIR"'
      ${EndIf}
      StrCpy $R6 "$EXEPATH"
      ${LOG} "Starting the installer again with administrator rights."
      ; The log is the other run's now.
      Call CloseLog
      Call RunElevated
      ${If} $R0 = ${EXIT_CANCELLED}
        MessageBox MB_OK|MB_ICONSTOP "$(NeedsAdmin)" /SD IDOK
      ${EndIf}
      SetErrorLevel $R0
      Quit
    ${EndIf}
  ${EndIf}
  Call UseScope
  ; The MSI package's installation (for all users) is the MSI's to change.
  System::Call 'msi::MsiEnumRelatedProductsW(w "${MSI_UPGRADE_CODE}", i 0, i 0, w .r0) i .r1'
  ${If} $1 = 0
  ${AndIf} $Scope == "all"
    System::Call 'msi::MsiGetProductInfoW(w r0, w "VersionString", w .R1, *i ${NSIS_MAX_STRLEN}) i .r1'
    MessageBox MB_OK|MB_ICONSTOP "$(MsiInstalled)" /SD IDOK
    !insertmacro QUIT ${EXIT_MSI} "The MSI package $0 (version $R1) is installed; nothing was changed."
  ${EndIf}
  ; A downgrade only when asked for.
  ReadRegStr $R1 SHCTX "${UNINSTALL_KEY}" "DisplayVersion"
  ${If} $R1 != ""
    ${VersionCompare} "$R1" "${VERSION}" $0
    ${If} $0 = 1
      ${GetParameters} $R6
      StrCpy $R5 "/ALLOWDOWNGRADE"
      Call HasFlag
      ${If} $R8 = 0
        MessageBox MB_OK|MB_ICONSTOP "$(NewerInstalled)" /SD IDOK
        !insertmacro QUIT ${EXIT_DOWNGRADE} "Version $R1 is installed, newer than ${VERSION}; nothing was changed."
      ${EndIf}
    ${EndIf}
  ${EndIf}
FunctionEnd

Function .onInit
  Call OpenLog
  ${LOG} "${PRODUCT} ${VERSION} Setup, started as: $CMDLINE"
  Call ClearTemporaryCopies
  ; /D= is read here from the whole command line: NSIS itself takes it only last and unquoted,
  ; drops it from $CMDLINE and ignores a folder it finds invalid.
  StrCpy $DirGiven ""
  System::Call 'kernel32::GetCommandLineW() w .R6'
  StrCpy $R5 "/D="
  StrCpy $R7 "end"
  Call FindSwitch
  ${If} $R8 == "found"
    StrCpy $INSTDIR $R9
    StrCpy $DirGiven "1"
  ${EndIf}
  ; A folder given either way is a full path (C:\... or \\server\...).
  ${If} $DirGiven != ""
    StrCpy $R3 $INSTDIR 2 1
    StrCpy $R2 $INSTDIR 2
    ${If} $R3 != ":\"
    ${AndIf} $R2 != "\\"
      StrCpy $R8 "bad"
    ${EndIf}
  ${EndIf}
  ${If} $R8 == "bad"
    StrCpy $R3 "/D="
    MessageBox MB_OK|MB_ICONSTOP "$(BadSwitch)" /SD IDOK
    !insertmacro QUIT ${EXIT_FAILED} "The switch /D= is not understood: $R6"
  ${EndIf}
  Call ReadScope
  ${If} $Scope == ""
  ${AndIf} ${Silent}
    StrCpy $Scope "all"
  ${EndIf}
  ${If} $Scope != ""
    Call UseScope
    Call DefaultFolder
    Call CheckScope
  ${EndIf}
FunctionEnd

; The wizard's choice of the scope, unless the command line made it: the scope of the installed
; version, else all users for an administrator and this user for anyone else.
Function ScopePage
  ${If} $Scope != ""
    Abort
  ${EndIf}
  !insertmacro MUI_HEADER_TEXT "$(ScopeTitle)" ""
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateLabel} 0 0 100% 12u "$(ScopeText)"
  Pop $0
  ${NSD_CreateRadioButton} 10u 20u 90% 12u "$(ScopeAll)"
  Pop $ScopeAll
  ${NSD_CreateRadioButton} 10u 36u 90% 12u "$(ScopeCurrent)"
  Pop $ScopeCurrent
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ReadRegStr $1 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  Call IsAdmin
  ${If} $0 != ""
  ${AndIf} $1 == ""
    ${NSD_Check} $ScopeCurrent
  ${ElseIf} $R8 = 1
  ${OrIf} $1 != ""
    ${NSD_Check} $ScopeAll
  ${Else}
    ${NSD_Check} $ScopeCurrent
  ${EndIf}
  nsDialogs::Show
FunctionEnd

Function ScopePageLeave
  ${NSD_GetState} $ScopeCurrent $0
  ${If} $0 = ${BST_CHECKED}
    StrCpy $Scope "current"
  ${Else}
    StrCpy $Scope "all"
  ${EndIf}
  Call UseScope
  Call DefaultFolder
  Call CheckScope
FunctionEnd

Function DirectoryPre
  Call UseScope
FunctionEnd

; MoveFiles: moves the installation's files present in $R6 into $R5 (a folder that exists). On
; the first failure it moves back those it had moved, sets the error flag and names the file in
; $R3.
Function MoveFiles
  Push $0
  Push $1
  Push $2
  StrCpy $0 1
  StrCpy $2 0
  ${Do}
    ${If} $0 > ${FILE_COUNT}
      ${Break}
    ${EndIf}
    ${WordFind} "${FILES}" " " "+$0" $1
    ${If} ${FileExists} "$R6\$1"
      ClearErrors
      Rename "$R6\$1" "$R5\$1"
      ${If} ${Errors}
        StrCpy $R3 "$R6\$1"
        ${LOG} "Could not move $R6\$1 to $R5 (in use)."
        StrCpy $2 1
        ${Break}
      ${EndIf}
      ${LOG} "Moved $R6\$1 to $R5."
    ${EndIf}
    IntOp $0 $0 + 1
  ${Loop}
  ${If} $2 = 1
    ; Back, in the opposite order.
    ${Do}
      IntOp $0 $0 - 1
      ${If} $0 < 1
        ${Break}
      ${EndIf}
      ${WordFind} "${FILES}" " " "+$0" $1
      ${If} ${FileExists} "$R5\$1"
        Rename "$R5\$1" "$R6\$1"
        ${LOG} "Moved $R5\$1 back to $R6."
      ${EndIf}
    ${Loop}
    SetErrors
  ${EndIf}
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

; MakeFolder: creates $INSTDIR with the folders above it that are missing; CreatedFolders lists
; those it created ("|" between them, the deepest first).
Function MakeFolder
  Push $0
  Push $1
  StrCpy $CreatedFolders ""
  StrCpy $0 "$INSTDIR"
  ${DoUntil} ${FileExists} "$0\*.*"
    StrCpy $CreatedFolders "$CreatedFolders$0|"
    ${GetParent} "$0" $1
    ${If} $1 == $0
    ${OrIf} $1 == ""
      ${Break}
    ${EndIf}
    StrCpy $0 $1
  ${Loop}
  StrCpy $CreatedFolders $CreatedFolders -1
  ClearErrors
  CreateDirectory "$INSTDIR"
  ${If} $CreatedFolders != ""
    ${LOG} "Created the folders $CreatedFolders."
  ${EndIf}
  Pop $1
  Pop $0
FunctionEnd

; Undoes a failed installation before the old files were touched: the new files, the folders
; made for them, the registry's probe. Ends the section with EXIT_FAILED.
!macro FAIL_INSTALL message
  ${LOG} "Failed: ${message}"
  RMDir /r "$INSTDIR\${NEW_DIR}"
  RMDir "$INSTDIR\${OLD_DIR}"
  StrCpy $R6 $CreatedFolders
  Call RemoveCreatedFolders
  MessageBox MB_OK|MB_ICONSTOP "${message}" /SD IDOK
  ${LOG} "Nothing was changed. Exit code ${EXIT_FAILED}."
  SetErrorLevel ${EXIT_FAILED}
  Abort
!macroend

; Writes the new files beside the old ones, swaps them in only when all are written and the old
; ones are all moved aside, and registers the installation; any failure on the way leaves the
; earlier installation as it was (files, entry, shortcuts).
Section "Nomiku" SecMain
  SectionIn RO
  ; The progress page shows what the log says, each line with what it is about.
  SetDetailsPrint none
  Call UseScope
  ${LOG} "Installing ${PRODUCT} ${VERSION} into $INSTDIR (for $Scope users)."
  ; One installation: a copy installed elsewhere goes when this one is in place.
  ReadRegStr $OldDir SHCTX "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $OldDir == "$INSTDIR"
  ${OrIf} "$OldDir\" == "$INSTDIR"
  ${OrIf} $OldDir == "$INSTDIR\"
    StrCpy $OldDir ""
  ${EndIf}
  ReadRegStr $R1 SHCTX "${UNINSTALL_KEY}" "DisplayVersion"
  ${If} $R1 != ""
  ${AndIf} $OldDir != ""
    ${LOG} "Installed: version $R1 in $OldDir."
  ${ElseIf} $R1 != ""
    ${LOG} "Installed: version $R1 in $INSTDIR."
  ${EndIf}
  ; The wizard's pages took time: a program started meanwhile is closed too.
  Call EnsureNotRunning

  ; The folder and the registry must be writable before anything else is touched.
  Call MakeFolder
  ClearErrors
  FileOpen $0 "$INSTDIR\~nomiku-setup.tmp" w
  ${If} ${Errors}
    !insertmacro FAIL_INSTALL "$(CannotWrite)"
  ${EndIf}
  FileClose $0
  Delete "$INSTDIR\~nomiku-setup.tmp"
  ReadRegStr $R2 SHCTX "${UNINSTALL_KEY}" "DisplayName"
  ClearErrors
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "~probe" ""
  ${If} ${Errors}
    !insertmacro FAIL_INSTALL "$(CannotRegister)"
  ${EndIf}
  DeleteRegValue SHCTX "${UNINSTALL_KEY}" "~probe"
  ${If} $R2 == ""
    DeleteRegKey /ifempty SHCTX "${UNINSTALL_KEY}"
  ${EndIf}

  ; 1. The new files, all of them, beside the old ones.
  RMDir /r "$INSTDIR\${NEW_DIR}"
  RMDir /r "$INSTDIR\${OLD_DIR}"
  SetOutPath "$INSTDIR\${NEW_DIR}"
  SetOverwrite on
  ClearErrors
  File "${STAGE}\${PROGRAM_FILE}"
  File "${STAGE}\${LIBRARY_FILE}"
  File "${STAGE}\${GUIDE_FILE}"
  File "${STAGE}\Licenses.txt"
  File "/oname=Uninstall.exe" "${UNINSTALLER}"
  ${If} ${Errors}
    !insertmacro FAIL_INSTALL "$(CannotWrite)"
  ${EndIf}
  ${LOG} "Wrote the new files into $INSTDIR\${NEW_DIR}."
  ${GetSize} "$INSTDIR\${NEW_DIR}" "/S=0K" $R7 $1 $2
  SetOutPath "$INSTDIR"

  ; 2. The old files aside: those of an installation elsewhere, then this folder's.
  ${If} $OldDir != ""
  ${AndIf} ${FileExists} "$OldDir\*.*"
    CreateDirectory "$OldDir\${OLD_DIR}"
    StrCpy $R6 "$OldDir"
    StrCpy $R5 "$OldDir\${OLD_DIR}"
    Call MoveFiles
    ${If} ${Errors}
      RMDir "$OldDir\${OLD_DIR}"
      !insertmacro FAIL_INSTALL "$(InUse)"
    ${EndIf}
  ${EndIf}
  CreateDirectory "$INSTDIR\${OLD_DIR}"
  StrCpy $R6 "$INSTDIR"
  StrCpy $R5 "$INSTDIR\${OLD_DIR}"
  Call MoveFiles
  ${If} ${Errors}
    ${If} $OldDir != ""
      StrCpy $R6 "$OldDir\${OLD_DIR}"
      StrCpy $R5 "$OldDir"
      Call MoveFiles
      RMDir "$OldDir\${OLD_DIR}"
    ${EndIf}
    !insertmacro FAIL_INSTALL "$(InUse)"
  ${EndIf}

  ; 3. The new files in.
  StrCpy $R6 "$INSTDIR\${NEW_DIR}"
  StrCpy $R5 "$INSTDIR"
  Call MoveFiles
  ${If} ${Errors}
    StrCpy $R6 "$INSTDIR\${OLD_DIR}"
    StrCpy $R5 "$INSTDIR"
    Call MoveFiles
    ${If} $OldDir != ""
      StrCpy $R6 "$OldDir\${OLD_DIR}"
      StrCpy $R5 "$OldDir"
      Call MoveFiles
      RMDir "$OldDir\${OLD_DIR}"
    ${EndIf}
    !insertmacro FAIL_INSTALL "$(InUse)"
  ${EndIf}

  ; 4. The shortcuts and the entry.
  Delete "$SMPROGRAMS\${GUIDE_NAME_ENGLISH}.lnk"
  Delete "$SMPROGRAMS\${GUIDE_NAME_JAPANESE}.lnk"
  CreateShortcut "$SMPROGRAMS\${SHORTCUT_NAME}.lnk" "$INSTDIR\${PROGRAM_FILE}" "" \
    "$INSTDIR\${PROGRAM_FILE}" 0 SW_SHOWNORMAL "" "$(ShortcutComment)"
  CreateShortcut "$SMPROGRAMS\$(GuideName).lnk" "$INSTDIR\${GUIDE_FILE}" "" "" 0 SW_SHOWNORMAL "" \
    "$(GuideComment)"
  ${LOG} "Created the shortcuts $SMPROGRAMS\${SHORTCUT_NAME}.lnk and $SMPROGRAMS\$(GuideName).lnk."
  ; The folders an earlier installation into this folder created stay on its list; those of one
  ; elsewhere go with it (R9).
  ReadRegStr $R9 SHCTX "${UNINSTALL_KEY}" "CreatedFolders"
  ${If} $OldDir == ""
  ${AndIf} $R9 != ""
    StrCpy $CreatedFolders $R9
    StrCpy $R9 ""
  ${EndIf}
  ${GetTime} "" "L" $0 $1 $2 $3 $4 $5 $6
  IntFmt $R6 "0x%08X" $R7
  ClearErrors
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${MAKER}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${PROGRAM_FILE},0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallDate" "$2$1$0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "HelpLink" "$INSTDIR\${GUIDE_FILE}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "CreatedFolders" "$CreatedFolders"
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" "$R6"
  ${If} ${Errors}
    ${LOG} "Could not write the entry."
    MessageBox MB_OK|MB_ICONSTOP "$(CannotRegister)" /SD IDOK
    SetErrorLevel ${EXIT_FAILED}
    Abort
  ${EndIf}
  ${LOG} "Wrote the entry $(^Name) under ${UNINSTALL_KEY}."

  ; 5. The old files go.
  RMDir /r "$INSTDIR\${OLD_DIR}"
  RMDir "$INSTDIR\${NEW_DIR}"
  ${If} $OldDir != ""
    RMDir /r "$OldDir\${OLD_DIR}"
    RMDir "$OldDir"
    StrCpy $R6 $R9
    Call RemoveCreatedFolders
    ${LOG} "Removed the earlier installation in $OldDir."
  ${EndIf}
  ${LOG} "Done. Exit code 0."
SectionEnd

Function .onInstFailed
  SetErrorLevel ${EXIT_FAILED}
  Call CloseLog
FunctionEnd

Function .onInstSuccess
  Call CloseLog
FunctionEnd

Function LogAbort
  ${LOG} "Cancelled by the user. Exit code ${EXIT_CANCELLED}."
  Call CloseLog
FunctionEnd

; The finish page's "Run": with the user's own rights, not the installer's (started by the
; desktop's shell when this installer has administrator rights).
Function RunAsUser
  Call IsAdmin
  ${If} $R8 = 1
    Exec '"$WINDIR\explorer.exe" "$INSTDIR\${PROGRAM_FILE}"'
  ${Else}
    Exec '"$INSTDIR\${PROGRAM_FILE}"'
  ${EndIf}
FunctionEnd
!endif

!ifdef UNINSTALLER_ONLY
; ---- Removal -------------------------------------------------------------------------------------
Function un.onInit
  Call un.OpenLog
  ${LOG} "${PRODUCT} ${VERSION} Uninstaller, started as: $CMDLINE; folder $INSTDIR"
  Call un.ReadScope
  ${If} $Scope == ""
    StrCpy $Scope "all"
  ${EndIf}
  Call un.UseScope
  StrCpy $OldDir ""
  Call un.ClearTemporaryCopies
  Call un.EnsureNotRunning
FunctionEnd

; Removes exactly what the installer put there. The user's settings (under the application-data
; folder, or Nomiku.ini beside the program when the user asked for that) stay, and so does the
; folder when anything else is left in it. When the run returns, the folder holds nothing of the
; installation's.
Section "Uninstall"
  ; The progress page shows what the log says, each line with what it is about.
  SetDetailsPrint none
  Call un.UseScope
  ReadRegStr $R6 SHCTX "${UNINSTALL_KEY}" "CreatedFolders"
  ReadRegStr $0 SHCTX "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != "$INSTDIR"
    ; Another folder's entry: its list of folders is not this one's.
    StrCpy $R6 ""
  ${EndIf}
  Delete "$SMPROGRAMS\${SHORTCUT_NAME}.lnk"
  Delete "$SMPROGRAMS\${GUIDE_NAME_ENGLISH}.lnk"
  Delete "$SMPROGRAMS\${GUIDE_NAME_JAPANESE}.lnk"
  ${LOG} "Removed the shortcuts from $SMPROGRAMS."
  Delete "$INSTDIR\${PROGRAM_FILE}"
  Delete "$INSTDIR\${LIBRARY_FILE}"
  Delete "$INSTDIR\${GUIDE_FILE}"
  Delete "$INSTDIR\Licenses.txt"
  ${LOG} "Removed the program's files from $INSTDIR."
  ${If} $0 == "$INSTDIR"
    DeleteRegKey SHCTX "${UNINSTALL_KEY}"
    ${LOG} "Removed the entry ${UNINSTALL_KEY}."
  ${EndIf}
  ${If} "$EXEPATH" == "$INSTDIR\Uninstall.exe"
    ; Run in place: this program's own file is released so that it can be moved.
    Call un.ReleaseOwnFile
  ${EndIf}
  ; A running program cannot be deleted, but it can be moved away (Uninstall.exe waits for this
  ; program, or is this program). The copy goes where NSIS puts its own copies, in the temporary
  ; folder, and is deleted by the next run of the installer or the uninstaller (or at the next
  ; restart).
  System::Call 'kernel32::GetTickCount() i .r0'
  CreateDirectory "$TEMP\~nsuNomiku$0.tmp"
  StrCpy $1 0
  ${Do}
    ClearErrors
    Rename "$INSTDIR\Uninstall.exe" "$TEMP\~nsuNomiku$0.tmp\Uninstall.exe"
    ${IfNot} ${Errors}
    ${OrIfNot} ${FileExists} "$INSTDIR\Uninstall.exe"
    ${OrIf} $1 >= 10000
      ${Break}
    ${EndIf}
    Sleep 250
    IntOp $1 $1 + 250
  ${Loop}
  ${If} ${FileExists} "$INSTDIR\Uninstall.exe"
    Delete /REBOOTOK "$INSTDIR\Uninstall.exe"
  ${Else}
    Delete /REBOOTOK "$TEMP\~nsuNomiku$0.tmp\Uninstall.exe"
  ${EndIf}
  ; A folder cannot be removed while it is the current one.
  SetOutPath "$TEMP"
  RMDir "$INSTDIR"
  Call un.RemoveCreatedFolders
  ${LOG} "Done. Exit code 0."
  Call un.CloseLog
SectionEnd

Function un.onUninstFailed
  Call un.CloseLog
FunctionEnd

Function un.LogAbort
  ${LOG} "Cancelled by the user. Exit code ${EXIT_CANCELLED}."
  Call un.CloseLog
FunctionEnd
!endif

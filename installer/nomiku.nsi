; Installer of Nomiku: per-machine installation into the 32-bit program-files folder, Start-menu
; shortcuts for the program and its guide, an "Apps & features" entry and an uninstaller that
; leaves the user's settings alone. Built by tools/make-installer.sh in two passes, so that the
; uninstaller carries version information of its own:
;   1. with UNINSTALLER_ONLY defined: a small program whose only job is to write the uninstaller
;      (Uninstall.exe beside itself); it is run once at package time, and the uninstaller it
;      wrote is signed when a certificate is configured;
;   2. without it: the installer, which ships that uninstaller as a file (UNINSTALLER).
; Defines:
;   VERSION      the product version (1.1.0)
;   MAKER        the maker's name (publisher)
;   ICON         the program icon (.ico)
;   OUTFILE      the program to write
;   STAGE        (pass 2) folder holding Nomiku.exe, Vexal.dll, Nomiku.txt and Licenses.txt
;   UNINSTALLER  (pass 2) the uninstaller written in pass 1
;   SIGN         (optional, pass 2) a command that signs and verifies the file given as its
;                argument; the installer is signed with it
;
; Silent installation: Nomiku-<version>-setup.exe /S [/ALLOWDOWNGRADE] [/D=<folder>]
; Silent removal:      "<folder>\Uninstall.exe" /S _?=<folder>
;                      (returns when the removal is done; without _?= the uninstaller copies
;                      itself to the temporary folder and returns at once). The folder after _?=
;                      is not quoted, even when it holds blanks.
; Exit codes: 0 done; 1 cancelled by the user; 2 failed (for example no right to write the
; folder; nothing is registered); 3 Nomiku is running and did not close; 4 a newer version is
; installed (a downgrade needs /ALLOWDOWNGRADE).

Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true
AllowSkipFiles off

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "WordFunc.nsh"

!define PRODUCT "Nomiku"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Nomiku"
!define GUIDE_SHORTCUT "$SMPROGRAMS\Nomiku Guide.lnk"
; The main window's class and how long a running program has to close.
!define WINDOW_CLASS "TFormWinUI"
!define CLOSE_WAIT_MS 20000
!define EXIT_FAILED 2
!define EXIT_RUNNING 3
!define EXIT_DOWNGRADE 4

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES\${PRODUCT}"
; An installed version is upgraded where it is.
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${MAKER}"

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "CompanyName" "${MAKER}"
!ifdef UNINSTALLER_ONLY
; The uninstaller written by this pass carries this block.
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} ${VERSION} Uninstaller"
VIAddVersionKey /LANG=0 "OriginalFilename" "Uninstall.exe"
!else
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} ${VERSION} Setup"
VIAddVersionKey /LANG=0 "OriginalFilename" "Nomiku-${VERSION}-setup.exe"
!endif
VIAddVersionKey /LANG=0 "LegalCopyright" "Copyright (C) ${MAKER}"

!ifdef SIGN
!finalize `${SIGN} "%1"` = 0
!endif

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\Nomiku.exe"
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\Nomiku.txt"

!ifdef UNINSTALLER_ONLY
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!else
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!endif

; The first language is the fallback; the system's language picks Japanese where it is set.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Japanese"

LangString ShortcutComment ${LANG_ENGLISH} "Scientific calculator"
LangString ShortcutComment ${LANG_JAPANESE} "関数電卓"
LangString GuideComment ${LANG_ENGLISH} "Nomiku user guide"
LangString GuideComment ${LANG_JAPANESE} "Nomiku の説明書"
LangString AskClose ${LANG_ENGLISH} "Nomiku is running. Close it and continue?$\n$\n(OK closes Nomiku; its settings are saved. Cancel stops here and changes nothing.)"
LangString AskClose ${LANG_JAPANESE} "Nomiku が起動中です。終了して続けますか?$\n$\n(OK で Nomiku を終了します。設定は保存されます。キャンセルでは何も変更せずに中止します。)"
LangString StillRunning ${LANG_ENGLISH} "Nomiku did not close. Nothing was changed."
LangString StillRunning ${LANG_JAPANESE} "Nomiku が終了しませんでした。何も変更していません。"
LangString NewerInstalled ${LANG_ENGLISH} "A newer version of Nomiku ($R1) is installed. Nothing was changed. (To install this older version anyway, start the installer with /ALLOWDOWNGRADE.)"
LangString NewerInstalled ${LANG_JAPANESE} "新しいバージョンの Nomiku ($R1) がインストールされています。何も変更していません。(古いバージョンを入れるには /ALLOWDOWNGRADE を付けて起動してください。)"
LangString CannotWrite ${LANG_ENGLISH} "Nomiku cannot be installed into $INSTDIR (no right to write there). Nothing was registered."
LangString CannotWrite ${LANG_JAPANESE} "$INSTDIR にインストールできません (書き込みの権限がありません)。何も登録していません。"
LangString OldNotRemoved ${LANG_ENGLISH} "The earlier installation in $R2 could not be removed. Nothing was installed."
LangString OldNotRemoved ${LANG_JAPANESE} "$R2 の以前のインストールを削除できませんでした。何もインストールしていません。"

; ---- A running Nomiku ----------------------------------------------------------------------------
; CountRunning: $R0 = the number of processes named Nomiku.exe that this session can see.
; CloseRunning: asks every Nomiku window to close (WM_CLOSE, so that the program saves its
; settings) and waits at most CLOSE_WAIT_MS; $R0 = the number still running.
!macro RUNNING_FUNCTIONS un
Function ${un}CountRunning
  Push $0
  Push $1
  Push $2
  Push $3
  StrCpy $R0 0
  System::Call 'kernel32::CreateToolhelp32Snapshot(i 2, i 0) p .r0'
  ${If} $0 P<> -1
    ; PROCESSENTRY32W: nine 32-bit fields, then the file name (260 UTF-16 units).
    System::Alloc 556
    Pop $1
    System::Call '*$1(i 556)'
    System::Call 'kernel32::Process32FirstW(p r0, p r1) i .r2'
    ${DoWhile} $2 <> 0
      System::Call '*$1(i, i, i, i, i, i, i, i, i, &w260 .r3)'
      ${If} $3 == "Nomiku.exe"
        IntOp $R0 $R0 + 1
      ${EndIf}
      System::Call 'kernel32::Process32NextW(p r0, p r1) i .r2'
    ${Loop}
    System::Free $1
    System::Call 'kernel32::CloseHandle(p r0)'
  ${EndIf}
  Pop $3
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

Function ${un}CloseRunning
  Push $0
  Push $1
  StrCpy $1 0
  ${Do}
    ; Asked again every few seconds: a program still starting may have had no window yet.
    IntOp $0 $1 % 3000
    ${If} $0 = 0
      StrCpy $0 0
      ${Do}
        FindWindow $0 "${WINDOW_CLASS}" "" 0 $0
        ${If} $0 = 0
          ${Break}
        ${EndIf}
        System::Call 'user32::PostMessageW(p r0, i 0x10, p 0, p 0)'
      ${Loop}
    ${EndIf}
    Call ${un}CountRunning
    ${If} $R0 = 0
    ${OrIf} $1 >= ${CLOSE_WAIT_MS}
      ${Break}
    ${EndIf}
    Sleep 250
    IntOp $1 $1 + 250
  ${Loop}
  Pop $1
  Pop $0
FunctionEnd

; EnsureNotRunning: closes a running Nomiku (the wizard asks first); ends the run with exit code
; EXIT_RUNNING (1 when the user cancels) before anything was changed.
Function ${un}EnsureNotRunning
  Call ${un}CountRunning
  ${If} $R0 = 0
    Return
  ${EndIf}
  ${IfNot} ${Silent}
    MessageBox MB_OKCANCEL|MB_ICONEXCLAMATION "$(AskClose)" IDOK close
    SetErrorLevel 1
    Quit
  ${EndIf}
close:
  Call ${un}CloseRunning
  ${If} $R0 <> 0
    MessageBox MB_OK|MB_ICONSTOP "$(StillRunning)" /SD IDOK
    SetErrorLevel ${EXIT_RUNNING}
    Quit
  ${EndIf}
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
!macroend

!ifdef UNINSTALLER_ONLY
; ---- Pass 1: writing the uninstaller -------------------------------------------------------------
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

!else
; ---- Pass 2: installation ------------------------------------------------------------------------
!insertmacro RUNNING_FUNCTIONS ""

Function .onInit
  SetShellVarContext all
  Call ClearTemporaryCopies
  ; A downgrade only when asked for.
  ReadRegStr $R1 HKLM "${UNINSTALL_KEY}" "DisplayVersion"
  ${If} $R1 != ""
    ${VersionCompare} "$R1" "${VERSION}" $0
    ${If} $0 = 1
      ${GetParameters} $1
      ClearErrors
      ${GetOptions} "$1" "/ALLOWDOWNGRADE" $2
      ${If} ${Errors}
        MessageBox MB_OK|MB_ICONSTOP "$(NewerInstalled)" /SD IDOK
        SetErrorLevel ${EXIT_DOWNGRADE}
        Quit
      ${EndIf}
    ${EndIf}
  ${EndIf}
  Call EnsureNotRunning
FunctionEnd

; Any failure of the section: the exit code says so and nothing is registered.
!macro FAIL_INSTALL message
  MessageBox MB_OK|MB_ICONSTOP "${message}" /SD IDOK
  SetErrorLevel ${EXIT_FAILED}
  Abort
!macroend

Section "Nomiku" SecMain
  SectionIn RO
  SetShellVarContext all
  ; The wizard's pages took time: a program started meanwhile is closed too.
  Call EnsureNotRunning

  ; The folder must be writable before anything else is touched.
  ClearErrors
  CreateDirectory "$INSTDIR"
  FileOpen $0 "$INSTDIR\~nomiku-setup.tmp" w
  ${If} ${Errors}
    !insertmacro FAIL_INSTALL "$(CannotWrite)"
  ${EndIf}
  FileClose $0
  Delete "$INSTDIR\~nomiku-setup.tmp"

  ; One installation: a copy installed elsewhere is removed first (its own uninstaller would
  ; later remove this one's entry and shortcuts).
  ReadRegStr $R2 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $R2 != ""
  ${AndIf} $R2 != "$INSTDIR"
  ${AndIf} "$R2\" != "$INSTDIR"
    ${If} ${FileExists} "$R2\Uninstall.exe"
      ClearErrors
      ExecWait '"$R2\Uninstall.exe" /S _?=$R2' $0
      ${If} ${Errors}
      ${OrIf} $0 <> 0
        !insertmacro FAIL_INSTALL "$(OldNotRemoved)"
      ${EndIf}
      ; An older uninstaller run in place leaves itself.
      Delete "$R2\Uninstall.exe"
      RMDir "$R2"
    ${EndIf}
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
  ${EndIf}

  SetOutPath "$INSTDIR"
  SetOverwrite on
  ; An upgrade replaces the files in place.
  ClearErrors
  File "${STAGE}\Nomiku.exe"
  File "${STAGE}\Vexal.dll"
  File "${STAGE}\Nomiku.txt"
  File "${STAGE}\Licenses.txt"
  File "/oname=Uninstall.exe" "${UNINSTALLER}"
  ${If} ${Errors}
    !insertmacro FAIL_INSTALL "$(CannotWrite)"
  ${EndIf}

  CreateShortcut "$SMPROGRAMS\Nomiku.lnk" "$INSTDIR\Nomiku.exe" "" "$INSTDIR\Nomiku.exe" 0 \
    SW_SHOWNORMAL "" "$(ShortcutComment)"
  CreateShortcut "${GUIDE_SHORTCUT}" "$INSTDIR\Nomiku.txt" "" "" 0 SW_SHOWNORMAL "" \
    "$(GuideComment)"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${MAKER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Nomiku.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S _?=$INSTDIR'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" "$0"
  ${If} ${Errors}
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    !insertmacro FAIL_INSTALL "$(CannotWrite)"
  ${EndIf}
SectionEnd

Function .onInstFailed
  SetErrorLevel ${EXIT_FAILED}
FunctionEnd
!endif

!ifdef UNINSTALLER_ONLY
; ---- Removal -------------------------------------------------------------------------------------
Function un.onInit
  SetShellVarContext all
  Call un.ClearTemporaryCopies
  Call un.EnsureNotRunning
FunctionEnd

; un.ReleaseOwnFile: closes the handle this program keeps open on its own file (it reads its data
; from there; by now everything is read). That handle does not share deletion, so while it is
; open the file cannot even be moved. The handle is found by the file's identity (volume serial
; number and file index), whatever the spelling of its path.
Function un.ReleaseOwnFile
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

; Removes exactly what the installer put there. The user's settings (under the application-data
; folder, or Nomiku.ini beside the program when the user asked for that) stay, and so does the
; folder when anything else is left in it. When the run returns, the folder holds nothing of the
; installation's.
Section "Uninstall"
  SetShellVarContext all
  Delete "$SMPROGRAMS\Nomiku.lnk"
  Delete "${GUIDE_SHORTCUT}"
  Delete "$INSTDIR\Nomiku.exe"
  Delete "$INSTDIR\Vexal.dll"
  Delete "$INSTDIR\Nomiku.txt"
  Delete "$INSTDIR\Licenses.txt"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  ${If} "$EXEPATH" == "$INSTDIR\Uninstall.exe"
    ; Run in place (_?=): a running program cannot be deleted, but it can be moved away once
    ; this program no longer holds it open. The copy goes where NSIS puts its own copies, in the
    ; temporary folder, and is deleted by the next run of the installer or the uninstaller (or at
    ; the next restart).
    Call un.ReleaseOwnFile
    System::Call 'kernel32::GetTickCount() i .r0'
    CreateDirectory "$TEMP\~nsuNomiku$0.tmp"
    ClearErrors
    Rename "$INSTDIR\Uninstall.exe" "$TEMP\~nsuNomiku$0.tmp\Uninstall.exe"
    ${If} ${Errors}
      Delete /REBOOTOK "$INSTDIR\Uninstall.exe"
    ${Else}
      Delete /REBOOTOK "$TEMP\~nsuNomiku$0.tmp\Uninstall.exe"
    ${EndIf}
  ${Else}
    ; Run from NSIS's copy in the temporary folder: the uninstaller that started this copy may
    ; still be ending.
    StrCpy $1 0
    ${Do}
      Delete "$INSTDIR\Uninstall.exe"
      ${IfNot} ${FileExists} "$INSTDIR\Uninstall.exe"
      ${OrIf} $1 >= 10000
        ${Break}
      ${EndIf}
      Sleep 250
      IntOp $1 $1 + 250
    ${Loop}
    Delete /REBOOTOK "$INSTDIR\Uninstall.exe"
  ${EndIf}
  ; A folder cannot be removed while it is the current one.
  SetOutPath "$TEMP"
  RMDir "$INSTDIR"
SectionEnd
!endif

; The Windows installer, made by makensis from the programs' folder of the cross build:
;   makensis -DSTAGE=FOLDER -DOUTFILE=SETUP.exe -DVERSION_LABEL=... -DFILE_VERSION=a.b.c.d
;            [-DWINDOW] quorvane.nsi
; It installs for all users into Program Files and registers nothing that changes what the user
; chose before: .srt gets an "Open with" entry, never a new default program.
Unicode true
; The default x86 installer would be a 32-bit program that sees the 32-bit registry view and
; Program Files (x86); the programs are 64-bit.
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true
RequestExecutionLevel admin

!include FileFunc.nsh
!include LogicLib.nsh
!include MUI2.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quorvane"
!define APPLICATION_KEY "Software\Classes\Applications\quorvane.exe"
!define SRT_KEY "Software\Classes\.srt"
!define PROGID "Quorvane.SubRip"
!define PROGID_KEY "Software\Classes\${PROGID}"
; A settings file in the installed folder would be shared by every user and, in Program Files,
; not writable by them: beside this marker the programs keep their settings in %APPDATA%.
!define MARKER "quorvane.installed"
!define PUBLISHER "Quorvane developers"

Name "Quorvane"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Quorvane"
; An update goes where the user put the first installation.
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"

VIProductVersion "${FILE_VERSION}"
VIAddVersionKey /LANG=1033 "ProductName" "Quorvane"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION_LABEL}"
VIAddVersionKey /LANG=1033 "FileVersion" "${FILE_VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "Quorvane installer"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright 2026 ${PUBLISHER}"

!insertmacro MUI_PAGE_LICENSE "${STAGE}/LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!ifdef WINDOW
  !define MUI_FINISHPAGE_RUN "$INSTDIR\quorvane.exe"
!endif
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; Both run as the administrator for all users, in the registry's 64-bit view.
!macro ForAllUsers
  SetShellVarContext all
  SetRegView 64
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 != "Admin"
    MessageBox MB_ICONSTOP "Quorvane is installed for all users: run this as an administrator." /SD IDOK
    SetErrorLevel 740 ; ERROR_ELEVATION_REQUIRED
    Quit
  ${EndIf}
!macroend

Function .onInit
  !insertmacro ForAllUsers
FunctionEnd

Function un.onInit
  !insertmacro ForAllUsers
FunctionEnd

Section
  SetOutPath "$INSTDIR"
  File "${STAGE}/quorvane-cli.exe"
  File "${STAGE}/README.txt"
  File "${STAGE}/LICENSE.txt"
  ClearErrors
  FileOpen $0 "$INSTDIR\${MARKER}" w
  FileWrite $0 "Written by the Quorvane installer: settings are kept in %APPDATA%\Quorvane.$\r$\n"
  FileClose $0
  ${If} ${Errors}
    Abort "Can't write to file: $INSTDIR\${MARKER}"
  ${EndIf}
  WriteUninstaller "$INSTDIR\uninstall.exe"

!ifdef WINDOW
  File "${STAGE}/quorvane.exe"
  CreateShortcut "$SMPROGRAMS\Quorvane.lnk" "$INSTDIR\quorvane.exe"
  ; "Open with" for .srt: the application's own key says which types it takes, and a ProgID of
  ; its own joins the type's list; the type's default value stays the user's choice.
  WriteRegStr HKLM "${APPLICATION_KEY}" "FriendlyAppName" "Quorvane"
  WriteRegStr HKLM "${APPLICATION_KEY}\SupportedTypes" ".srt" ""
  WriteRegStr HKLM "${APPLICATION_KEY}\shell\open\command" "" '"$INSTDIR\quorvane.exe" "%1"'
  WriteRegStr HKLM "${PROGID_KEY}" "" "SubRip subtitles"
  WriteRegStr HKLM "${PROGID_KEY}\DefaultIcon" "" "$INSTDIR\quorvane.exe,0"
  WriteRegStr HKLM "${PROGID_KEY}\shell\open\command" "" '"$INSTDIR\quorvane.exe" "%1"'
  WriteRegNone HKLM "${SRT_KEY}\OpenWithProgids" "${PROGID}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\quorvane.exe,0"
  ${RefreshShellIcons}
!endif

  ; Apps & features.
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Quorvane"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION_LABEL}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; Removes what the installer made, by name: anything else in the folder is the user's and keeps
; the folder; so do the settings in %APPDATA%.
Section "Uninstall"
  Delete "$INSTDIR\quorvane.exe"
  Delete "$INSTDIR\quorvane-cli.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\${MARKER}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Quorvane.lnk"

  DeleteRegKey HKLM "${APPLICATION_KEY}"
  DeleteRegKey HKLM "${PROGID_KEY}"
  DeleteRegValue HKLM "${SRT_KEY}\OpenWithProgids" "${PROGID}"
  ; .srt itself only when nothing else is left in it: other programs' entries stay.
  DeleteRegKey /ifempty HKLM "${SRT_KEY}\OpenWithProgids"
  DeleteRegKey /ifempty HKLM "${SRT_KEY}"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  ${RefreshShellIcons}
SectionEnd

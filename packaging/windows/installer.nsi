; The Windows installer: screensetup.exe (the panel), screenctl.exe, their font files and documents under Program Files,
; a Start-menu folder, and an uninstaller beside the program that removes exactly what was
; installed. Built by cmake/packaging_windows.cmake with
;   makensis -DVERSION=... -DSTAGE=<folder of the files> -DOUTFILE=<installer>
;            -DICON=<the program's .ico> installer.nsi
; and run silently with /S.
; A 64-bit installer for a 64-bit program (it also runs under a wine without 32-bit support).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

Name "screensetup ${VERSION}"
Icon "${ICON}"
UninstallIcon "${ICON}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\screensetup"
ShowInstDetails nevershow
ShowUninstDetails nevershow

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\screensetup"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "screensetup"
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File "${STAGE}\screensetup.exe"
  File "${STAGE}\screenctl.exe"
  File "${STAGE}\README.md"
  File "${STAGE}\LICENSE"
  File "${STAGE}\copyright"
  File "${STAGE}\THIRD-PARTY-NOTICES.txt"
  SetOutPath "$INSTDIR\fonts"
  File "${STAGE}\fonts\TrueType*.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateDirectory "$SMPROGRAMS\screensetup"
  CreateShortcut "$SMPROGRAMS\screensetup\screensetup.lnk" "$INSTDIR\screensetup.exe" "" \
    "$INSTDIR\screensetup.exe" 0 SW_SHOWNORMAL "" "Configure the LED screen"
  ; A command prompt in the program's folder, showing what screenctl does.
  CreateShortcut "$SMPROGRAMS\screensetup\screenctl.lnk" "$SYSDIR\cmd.exe" \
    '/k "$INSTDIR\screenctl.exe" --help' "$SYSDIR\cmd.exe" 0 SW_SHOWNORMAL "" \
    "screenctl, in a command prompt"
  CreateShortcut "$SMPROGRAMS\screensetup\Uninstall screensetup.lnk" "$INSTDIR\uninstall.exe"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "screensetup"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "screensetup developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Removes the installed files by name, never the folder's other contents.
Section "Uninstall"
  SetShellVarContext all
  Delete "$SMPROGRAMS\screensetup\screensetup.lnk"
  Delete "$SMPROGRAMS\screensetup\screenctl.lnk"
  Delete "$SMPROGRAMS\screensetup\Uninstall screensetup.lnk"
  RMDir "$SMPROGRAMS\screensetup"
  Delete "$INSTDIR\fonts\TrueType*.txt"
  RMDir "$INSTDIR\fonts"
  Delete "$INSTDIR\screensetup.exe"
  Delete "$INSTDIR\screenctl.exe"
  Delete "$INSTDIR\README.md"
  Delete "$INSTDIR\LICENSE"
  Delete "$INSTDIR\copyright"
  Delete "$INSTDIR\THIRD-PARTY-NOTICES.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd

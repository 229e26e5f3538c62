; The OrvASTA installer for 64-bit Windows, built by scripts/windows-package.sh, which passes:
;   VERSION     the program's version (1.5.1), and VERSION4 its four numbers (1.5.1.0)
;   DEPLOY_DIR  the deployment folder, whose files are installed
;   LISTS_DIR   install-files.nsh and uninstall-files.nsh, generated from that folder
;   SIZE_KB     the folder's size, for the installed-apps list
;   LICENSE_FILE, OUT_FILE
; Per user by default, without administrator rights, into %LOCALAPPDATA%\Programs\OrvASTA; for
; all users, into Program Files, when the user can and chooses so (/AllUsers on the command
; line). /S installs and uninstalls silently. Uninstalling removes what was installed and
; nothing else: the reports in Documents\Orvasta and anything the user put in the folder stay.
; OrvASTA is offered under "Abrir com" for .csv and .txt files, loggers' records; whatever
; opens them by default stays their default, before and after.

Unicode true
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma

!define APP "OrvASTA"
!define PUBLISHER "Equipe OrvASTA"
!define UNINSTALLER "desinstalar.exe"
!define UNINST_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP}"
; The program as the shell knows it by its file name, and the types it offers to open.
!define APPLICATION_KEY "Software\Classes\Applications\orvasta.exe"

Name "${APP}"
OutFile "${OUT_FILE}"
; Given a certificate, the packaging passes SIGN_SCRIPT, which signs the uninstaller before it is
; packed into the installer (the installer itself is signed after makensis).
!ifdef SIGN_SCRIPT
  !uninstfinalize 'sh "${SIGN_SCRIPT}" "%1"' = 0
!endif
BrandingText "${APP} ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_DEFAULT_CURRENTUSER
!define MULTIUSER_INSTALLMODE_INSTDIR "${APP}"
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_COMMANDLINE
; The uninstaller finds its mode from where it stands (un.onInit), not from MultiUser's guess.
!define MULTIUSER_NOUNINSTALL
!define MULTIUSER_INIT_TEXT_ADMINREQUIRED "O $(^Name) precisa de direitos de administrador para esta instalação."
!define MULTIUSER_INIT_TEXT_POWERREQUIRED "O $(^Name) precisa de direitos de administrador para esta instalação."
!define MULTIUSER_INIT_TEXT_ALLUSERSNOTPOSSIBLE "Sua conta não tem permissão para instalar o $(^Name) para todos os usuários deste computador."
!include MultiUser.nsh
!include MUI2.nsh
!include LogicLib.nsh

!define MUI_ICON "${DEPLOY_DIR}\orvasta.ico"
!define MUI_UNICON "${DEPLOY_DIR}\orvasta.ico"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Abrir o ${APP}"
!define MUI_FINISHPAGE_RUN_FUNCTION RunProgram

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${LICENSE_FILE}"
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "PortugueseBR"

VIProductVersion "${VERSION4}"
VIFileVersion "${VERSION4}"
VIAddVersionKey /LANG=${LANG_PORTUGUESEBR} "ProductName" "${APP}"
VIAddVersionKey /LANG=${LANG_PORTUGUESEBR} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_PORTUGUESEBR} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_PORTUGUESEBR} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_PORTUGUESEBR} "FileDescription" "Instalador do ${APP}, simulador da concentração de CO₂"
VIAddVersionKey /LANG=${LANG_PORTUGUESEBR} "LegalCopyright" "© ${PUBLISHER}; licença GPL versão 3 ou posterior"

Var CommandLineDir

!macro OpenWith EXTENSION
  WriteRegStr SHCTX "${APPLICATION_KEY}\SupportedTypes" ".${EXTENSION}" ""
  WriteRegStr SHCTX "Software\Classes\.${EXTENSION}\OpenWithList\orvasta.exe" "" ""
!macroend

; Keys of our own only: a list or a type key that holds anything else stays, with it.
!macro RemoveOpenWith EXTENSION
  DeleteRegKey SHCTX "Software\Classes\.${EXTENSION}\OpenWithList\orvasta.exe"
  DeleteRegKey /ifempty SHCTX "Software\Classes\.${EXTENSION}\OpenWithList"
  DeleteRegKey /ifempty SHCTX "Software\Classes\.${EXTENSION}"
!macroend

; The shell reads the file types again: "Abrir com" shows the change at once.
!macro NotifyAssociationsBody
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
!macroend
Function NotifyAssociations
  !insertmacro NotifyAssociationsBody
FunctionEnd
Function un.NotifyAssociations
  !insertmacro NotifyAssociationsBody
FunctionEnd

Function .onInit
  ; /D= sets $INSTDIR before this runs; MultiUser would replace it with the mode's default.
  StrCpy $CommandLineDir $INSTDIR
  !insertmacro MULTIUSER_INIT
  ${If} $CommandLineDir != ""
    StrCpy $INSTDIR $CommandLineDir
  ${EndIf}
FunctionEnd

Function RunProgram
  ; The program reads its images from its working folder.
  SetOutPath "$INSTDIR"
  Exec '"$INSTDIR\orvasta.exe"'
FunctionEnd

Section "OrvASTA" SecProgram
  SectionIn RO
  ; An earlier installation in the same folder removes its own files first, so none of them
  ; outlives this version; run in place (_?=), it returns when it is done.
  ${If} ${FileExists} "$INSTDIR\${UNINSTALLER}"
    ExecWait '"$INSTDIR\${UNINSTALLER}" /S _?=$INSTDIR'
  ${EndIf}

  !include "${LISTS_DIR}\install-files.nsh"
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"

  ; The shortcut's working folder is $OUTDIR: the installation folder, which holds the images.
  SetOutPath "$INSTDIR"
  CreateShortcut "$SMPROGRAMS\${APP}.lnk" "$INSTDIR\orvasta.exe" "" "$INSTDIR\orvasta.ico" 0 \
    SW_SHOWNORMAL "" "Simulador da concentração de CO₂"

  ; SHCTX is HKCU for one user and HKLM for all, as MultiUser set the shell context.
  WriteRegStr SHCTX "${UNINST_KEY}" "DisplayName" "${APP}"
  WriteRegStr SHCTX "${UNINST_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINST_KEY}" "DisplayIcon" "$INSTDIR\orvasta.ico"
  WriteRegStr SHCTX "${UNINST_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr SHCTX "${UNINST_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINST_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr SHCTX "${UNINST_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD SHCTX "${UNINST_KEY}" "EstimatedSize" ${SIZE_KB}
  WriteRegDWORD SHCTX "${UNINST_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINST_KEY}" "NoRepair" 1

  ; "Abrir com": the application's own key, and its name in each type's list of programs that
  ; can open it. The type's default value, its handler, is not written.
  WriteRegStr SHCTX "${APPLICATION_KEY}" "FriendlyAppName" "${APP}"
  WriteRegStr SHCTX "${APPLICATION_KEY}\DefaultIcon" "" "$INSTDIR\orvasta.ico"
  WriteRegStr SHCTX "${APPLICATION_KEY}\shell\open\command" "" '"$INSTDIR\orvasta.exe" "%1"'
  !insertmacro OpenWith csv
  !insertmacro OpenWith txt
  Call NotifyAssociations
SectionEnd

Function un.onInit
  ; Installed for all users when the machine's key names this folder.
  ReadRegStr $0 HKLM "${UNINST_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
    UserInfo::GetAccountType
    Pop $1
    ${If} $1 != "Admin"
      MessageBox MB_OK|MB_ICONSTOP "O ${APP} foi instalado para todos os usuários: só um administrador pode desinstalá-lo." /SD IDOK
      Quit
    ${EndIf}
    SetShellVarContext all
  ${Else}
    SetShellVarContext current
  ${EndIf}
FunctionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\${APP}.lnk"
  !include "${LISTS_DIR}\uninstall-files.nsh"
  Delete "$INSTDIR\${UNINSTALLER}"
  ; Not recursive: a folder that still holds the user's own files stays, with them.
  RMDir "$INSTDIR"
  DeleteRegKey SHCTX "${UNINST_KEY}"
  DeleteRegKey SHCTX "${APPLICATION_KEY}"
  !insertmacro RemoveOpenWith csv
  !insertmacro RemoveOpenWith txt
  Call un.NotifyAssociations
SectionEnd

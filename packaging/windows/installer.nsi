; The OrvASTA installer for 64-bit Windows, built by scripts/windows-package.sh, which passes:
;   VERSION     the program's version (1.5.1), and VERSION4 its four numbers (1.5.1.0)
;   DEPLOY_DIR  the deployment folder, whose files are installed
;   LISTS_DIR   install-files.nsh and uninstall-files.nsh, generated from that folder
;   SIZE_KB     the folder's size, for the installed-apps list
;   LICENSE_FILE, OUT_FILE
; Per user by default, into %LOCALAPPDATA%\Programs\OrvASTA, without administrator rights; for
; all users, into Program Files, when the user chooses so (/AllUsers on the command line): only
; then is it started again elevated. /S installs and uninstalls silently; /PATH puts cli\ on
; the user's PATH, /DESKTOP makes a desktop shortcut. Uninstalling removes what was installed
; and nothing else: the reports in Documents\Orvasta and anything the user put in the folder
; stay.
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

; Asks for no rights of its own (asInvoker): only the choice of all users starts it again
; elevated, once, and that instance goes on from the options page.
RequestExecutionLevel user

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include Sections.nsh
!include nsDialogs.nsh
!include WinMessages.nsh

!define MUI_ICON "${DEPLOY_DIR}\orvasta.ico"
!define MUI_UNICON "${DEPLOY_DIR}\orvasta.ico"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Abrir o ${APP}"
!define MUI_FINISHPAGE_RUN_FUNCTION RunProgram

!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipWhenElevated
!insertmacro MUI_PAGE_WELCOME
!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipWhenElevated
!insertmacro MUI_PAGE_LICENSE "${LICENSE_FILE}"
Page custom ScopePage ScopePageLeave
!define MUI_PAGE_CUSTOMFUNCTION_PRE OptionsPagePre
!define MUI_PAGE_CUSTOMFUNCTION_SHOW OptionsPageShow
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_PAGE_CUSTOMFUNCTION_SHOW FinishPageShow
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
; 1 for all users, 0 for this user alone.
Var AllUsers
; 1 in the instance the choice of all users started elevated.
Var Elevated
Var OtherScopeChecked
Var RadioAllUsers
Var RadioCurrentUser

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

; --- the user's PATH -------------------------------------------------------------------------
; HKCU\Environment's Path is read whole or not at all: NSIS strings hold NSIS_MAX_STRLEN
; characters with their terminator, and a longer value would come back empty and be written
; back truncated.
!macro PathFunctions UN
; $R1: the value's type (1 REG_SZ, 2 REG_EXPAND_SZ; 0 when there is none), $R2: its length in
; characters, without expanding it.
Function ${UN}UserPathInfo
  System::Call 'advapi32::RegGetValueW(p 0x80000001, w "Environment", w "Path", i 0x1000FFFF, *i .R1, p 0, *i .R2) i .R3'
  ${If} $R3 != 0
    StrCpy $R1 0
    StrCpy $R2 0
  ${Else}
    IntOp $R2 $R2 / 2
    ${If} $R2 > 0
      IntOp $R2 $R2 - 1
    ${EndIf}
  ${EndIf}
FunctionEnd

; $R0 the PATH, $R4 an entry: $R5 the PATH without every element equal to the entry (the
; others as they were, in their order), $R6 1 when there was one.
Function ${UN}PathWithout
  StrCpy $R5 ""
  StrCpy $R6 0
  StrCpy $R7 ""   ; the element being read
  StrCpy $R8 0    ; the position in $R0
  StrCpy $R9 1    ; no element kept yet
  ${Do}
    StrCpy $0 $R0 1 $R8
    ${If} $0 == ";"
    ${OrIf} $0 == ""
      ${If} $R7 == $R4
        StrCpy $R6 1
      ${ElseIf} $R9 == 1
        StrCpy $R5 $R7
        StrCpy $R9 0
      ${Else}
        StrCpy $R5 "$R5;$R7"
      ${EndIf}
      StrCpy $R7 ""
      ${IfThen} $0 == "" ${|} ${ExitDo} ${|}
    ${Else}
      StrCpy $R7 "$R7$0"
    ${EndIf}
    IntOp $R8 $R8 + 1
  ${Loop}
FunctionEnd

; Writes $R5 as the PATH, with the type ($R1) it had.
Function ${UN}WriteUserPath
  ${If} $R5 == ""
    DeleteRegValue HKCU "Environment" "Path"
  ${ElseIf} $R1 == 1
    WriteRegStr HKCU "Environment" "Path" $R5
  ${Else}
    WriteRegExpandStr HKCU "Environment" "Path" $R5
  ${EndIf}
  ; Programs started from now on, Explorer's among them, read the new PATH.
  SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
FunctionEnd
!macroend
!insertmacro PathFunctions ""
!insertmacro PathFunctions "un."

Function AddCliToPath
  StrCpy $R4 "$INSTDIR\cli"
  Call UserPathInfo
  StrLen $0 $R4
  IntOp $0 $0 + $R2
  IntOp $0 $0 + 1
  ${If} $0 >= ${NSIS_MAX_STRLEN}
  ${OrIf} $R1 > 2
    DetailPrint "Não foi possível alterar o PATH (longo demais); adicione $R4 à mão."
    MessageBox MB_OK|MB_ICONEXCLAMATION "Não foi possível alterar o PATH (longo demais); adicione $R4 à mão." /SD IDOK
    Return
  ${EndIf}
  StrCpy $R0 ""
  ${If} $R1 == 0
    StrCpy $R1 2
  ${Else}
    ReadRegStr $R0 HKCU "Environment" "Path"
  ${EndIf}
  Call PathWithout
  ${IfThen} $R6 == 1 ${|} Return ${|}
  StrCpy $0 $R0 1 -1
  ${If} $R0 == ""
    StrCpy $R5 $R4
  ${ElseIf} $0 == ";"
    StrCpy $R5 "$R0$R4"
  ${Else}
    StrCpy $R5 "$R0;$R4"
  ${EndIf}
  Call WriteUserPath
FunctionEnd

Function un.RemoveCliFromPath
  Call un.UserPathInfo
  ${If} $R1 == 0
  ${OrIf} $R1 > 2
  ${OrIf} $R2 >= ${NSIS_MAX_STRLEN}
    Return
  ${EndIf}
  ReadRegStr $R0 HKCU "Environment" "Path"
  StrCpy $R4 "$INSTDIR\cli"
  Call un.PathWithout
  ${IfThen} $R6 == 1 ${|} Call un.WriteUserPath ${|}
FunctionEnd

Section "${APP}" SecProgram
  SectionIn RO
  ; An earlier installation in this scope removes its own files first, so none of them
  ; outlives this version; run in place (_?=), it returns when it is done. One in another
  ; folder than this goes whole: the scope keeps one entry and one shortcut.
  ReadRegStr $0 SHCTX "${UNINST_KEY}" "InstallLocation"
  ${If} $0 != ""
  ${AndIf} $0 != $INSTDIR
  ${AndIf} ${FileExists} "$0\${UNINSTALLER}"
    ExecWait '"$0\${UNINSTALLER}" /S _?=$0'
    Delete "$0\${UNINSTALLER}"
    RMDir "$0"
  ${EndIf}
  ${If} ${FileExists} "$INSTDIR\${UNINSTALLER}"
    ExecWait '"$INSTDIR\${UNINSTALLER}" /S _?=$INSTDIR'
  ${EndIf}

  !include "${LISTS_DIR}\install-files.nsh"
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"

  ; The shortcut's working folder is $OUTDIR: the installation folder, which holds the images.
  SetOutPath "$INSTDIR"
  CreateShortcut "$SMPROGRAMS\${APP}.lnk" "$INSTDIR\orvasta.exe" "" "$INSTDIR\orvasta.ico" 0 \
    SW_SHOWNORMAL "" "Simulador da concentração de CO₂"

  ; SHCTX is HKCU for one user and HKLM for all, as ApplyScope set the shell context.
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

; cli\ holds orvasta-cli.exe alone (scripts/windows-package.sh); /PATH in a silent install.
Section /o "Adicionar o orvasta-cli ao PATH do usuário" SecPath
  Call AddCliToPath
SectionEnd

; /DESKTOP in a silent install.
Section /o "Criar um atalho na área de trabalho" SecDesktop
  SetOutPath "$INSTDIR"
  CreateShortcut "$DESKTOP\${APP}.lnk" "$INSTDIR\orvasta.exe" "" "$INSTDIR\orvasta.ico" 0 \
    SW_SHOWNORMAL "" "Simulador da concentração de CO₂"
SectionEnd

; --- the scope: this user or all users -------------------------------------------------------
; The shell context, and $INSTDIR: /D= when given, else where this scope's installation is,
; else the scope's own folder.
Function ApplyScope
  ${If} $AllUsers == 1
    SetShellVarContext all
    StrCpy $1 "$PROGRAMFILES64\${APP}"
  ${Else}
    SetShellVarContext current
    StrCpy $1 "$LOCALAPPDATA\Programs\${APP}"
  ${EndIf}
  ReadRegStr $0 SHCTX "${UNINST_KEY}" "InstallLocation"
  ${If} $CommandLineDir != ""
    StrCpy $INSTDIR $CommandLineDir
  ${ElseIf} $0 != ""
    StrCpy $INSTDIR $0
  ${Else}
    StrCpy $INSTDIR $1
  ${EndIf}
FunctionEnd

; This installer again, elevated, for all users: the UAC prompt. $0 gets the options it is
; given; the error flag is set when it did not start (the prompt refused).
Function StartElevated
  StrCpy $0 "/AllUsers /Elevated"
  ${IfThen} ${SectionIsSelected} ${SecPath} ${|} StrCpy $0 "$0 /PATH" ${|}
  ${IfThen} ${SectionIsSelected} ${SecDesktop} ${|} StrCpy $0 "$0 /DESKTOP" ${|}
  ${IfThen} ${Silent} ${|} StrCpy $0 "/S $0" ${|}
  ; /D= is read to the end of the line, unquoted.
  ${IfThen} $CommandLineDir != "" ${|} StrCpy $0 "$0 /D=$CommandLineDir" ${|}
  ClearErrors
  ${If} ${Silent}
    ExecShellWait "runas" "$EXEPATH" "$0"
  ${Else}
    ExecShell "runas" "$EXEPATH" "$0"
  ${EndIf}
FunctionEnd

Function .onInit
  ; /D= sets $INSTDIR before this runs.
  StrCpy $CommandLineDir $INSTDIR
  StrCpy $AllUsers 0
  StrCpy $Elevated 0
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/AllUsers" $0
  ${IfNotThen} ${Errors} ${|} StrCpy $AllUsers 1 ${|}
  ClearErrors
  ${GetOptions} $R0 "/CurrentUser" $0
  ${IfNotThen} ${Errors} ${|} StrCpy $AllUsers 0 ${|}
  ClearErrors
  ${GetOptions} $R0 "/Elevated" $0
  ${IfNot} ${Errors}
    StrCpy $Elevated 1
    StrCpy $AllUsers 1
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/PATH" $0
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SecPath}
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/DESKTOP" $0
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SecDesktop}
  ${EndIf}

  ${If} $AllUsers == 1
    UserInfo::GetAccountType
    Pop $0
    ${If} $0 != "Admin"
      ${If} ${Silent}
      ${AndIf} $Elevated == 0
        Call StartElevated
        Quit
      ${EndIf}
      ; The pages ask again; an instance started elevated that is not is refused.
      ${If} $Elevated == 1
      ${OrIf} ${Silent}
        MessageBox MB_OK|MB_ICONSTOP "Sua conta não tem permissão para instalar o $(^Name) para todos os usuários deste computador." /SD IDOK
        Quit
      ${EndIf}
    ${EndIf}
  ${EndIf}
  Call ApplyScope
FunctionEnd

Function SkipWhenElevated
  ${IfThen} $Elevated == 1 ${|} Abort ${|}
FunctionEnd

; The shield on "Próximo" while all users is chosen by an account that is not elevated yet.
Function ScopeShield
  ${NSD_GetState} $RadioAllUsers $0
  StrCpy $1 0
  ${If} $0 == ${BST_CHECKED}
    UserInfo::GetAccountType
    Pop $2
    ${IfThen} $2 != "Admin" ${|} StrCpy $1 1 ${|}
  ${EndIf}
  GetDlgItem $0 $HWNDPARENT 1
  SendMessage $0 ${BCM_SETSHIELD} 0 $1
FunctionEnd
Function ScopeClicked
  Pop $0
  Call ScopeShield
FunctionEnd

Function ScopePage
  ${IfThen} $Elevated == 1 ${|} Abort ${|}
  !insertmacro MUI_HEADER_TEXT "Escolher Usuários" "Escolha para quais usuários você quer instalar o $(^NameDA)."
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateLabel} 0 0 100% 30u "Selecione se você quer instalar o $(^NameDA) somente para você ou para todos os usuários deste computador. $(^ClickNext)"
  Pop $0
  ${NSD_CreateFirstRadioButton} 10u 40u -10u 12u "Instalar para todos os usuários deste computador"
  Pop $RadioAllUsers
  ${NSD_CreateAdditionalRadioButton} 10u 56u -10u 12u "Instalar somente para mim"
  Pop $RadioCurrentUser
  ${If} $AllUsers == 1
    ${NSD_Check} $RadioAllUsers
  ${Else}
    ${NSD_Check} $RadioCurrentUser
  ${EndIf}
  ${NSD_OnClick} $RadioAllUsers ScopeClicked
  ${NSD_OnClick} $RadioCurrentUser ScopeClicked
  Call ScopeShield
  nsDialogs::Show
  ; The other pages' button has no shield.
  GetDlgItem $0 $HWNDPARENT 1
  SendMessage $0 ${BCM_SETSHIELD} 0 0
FunctionEnd

Function ScopePageLeave
  ${NSD_GetState} $RadioAllUsers $0
  ${If} $0 == ${BST_CHECKED}
    UserInfo::GetAccountType
    Pop $1
    ${If} $1 != "Admin"
      Call StartElevated
      ; A refused prompt leaves the choice on this page.
      ${IfThen} ${Errors} ${|} Abort ${|}
      Quit
    ${EndIf}
    StrCpy $AllUsers 1
  ${Else}
    StrCpy $AllUsers 0
  ${EndIf}
  Call ApplyScope
FunctionEnd

; $0 the folder of an installation in the other scope; $1 1 when removing it needs the UAC
; prompt. A copy of its uninstaller runs on its folder (_?=), so that it is waited for and
; the uninstaller in the folder goes with the rest.
Function RemoveOtherInstallation
  InitPluginsDir
  CopyFiles /SILENT "$0\${UNINSTALLER}" "$PLUGINSDIR\${UNINSTALLER}"
  ${If} $1 == 1
    ExecShellWait "runas" "$PLUGINSDIR\${UNINSTALLER}" "/S _?=$0"
  ${Else}
    ExecWait '"$PLUGINSDIR\${UNINSTALLER}" /S _?=$0'
  ${EndIf}
  Delete "$PLUGINSDIR\${UNINSTALLER}"
FunctionEnd

; Once the scope is known: an installation in the other one is offered for removal, so that
; the installed apps list one OrvASTA and the Start menu one shortcut. /S leaves it alone.
Function OptionsPagePre
  ${IfThen} $OtherScopeChecked == 1 ${|} Return ${|}
  StrCpy $OtherScopeChecked 1
  ${If} $AllUsers == 1
    ReadRegStr $0 HKCU "${UNINST_KEY}" "InstallLocation"
    ${If} $0 != ""
    ${AndIf} ${FileExists} "$0\${UNINSTALLER}"
      MessageBox MB_YESNO|MB_ICONQUESTION "O ${APP} já está instalado só para este usuário em $0. Remover essa instalação?" IDNO done
      StrCpy $1 0
      Call RemoveOtherInstallation
    ${EndIf}
  ${Else}
    ReadRegStr $0 HKLM "${UNINST_KEY}" "InstallLocation"
    ${If} $0 != ""
    ${AndIf} ${FileExists} "$0\${UNINSTALLER}"
      MessageBox MB_YESNO|MB_ICONQUESTION "O ${APP} já está instalado para todos os usuários em $0. Remover essa instalação? (pede direitos de administrador)" IDNO done
      StrCpy $1 1
      Call RemoveOtherInstallation
    ${EndIf}
  ${EndIf}
  done:
FunctionEnd

; The elevated instance begins here: the pages before it were the first instance's.
Function OptionsPageShow
  ${If} $Elevated == 1
    GetDlgItem $0 $HWNDPARENT 3
    EnableWindow $0 0
  ${EndIf}
FunctionEnd

; An installation for all users ran elevated: the program is not started from it, which would
; run it elevated too.
Function FinishPageShow
  ${If} $AllUsers == 1
    ${NSD_Uncheck} $mui.FinishPage.Run
    ShowWindow $mui.FinishPage.Run ${SW_HIDE}
  ${EndIf}
FunctionEnd

Function RunProgram
  ${IfThen} $AllUsers == 1 ${|} Return ${|}
  ; The program reads its images from its working folder.
  SetOutPath "$INSTDIR"
  Exec '"$INSTDIR\orvasta.exe"'
FunctionEnd

Function un.onInit
  ; Installed for all users when the machine's key names this folder.
  ReadRegStr $0 HKLM "${UNINST_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
    UserInfo::GetAccountType
    Pop $1
    ${If} $1 != "Admin"
      ; Not elevated yet (it asks for no rights, as the installer): this copy again, elevated,
      ; waited for, on the same folder.
      StrCpy $2 "_?=$INSTDIR"
      ${IfThen} ${Silent} ${|} StrCpy $2 "/S $2" ${|}
      ClearErrors
      ${GetParameters} $3
      ${GetOptions} $3 "/Elevated" $4
      ${If} ${Errors}
        ClearErrors
        ExecShellWait "runas" "$EXEPATH" "/Elevated $2"
        ${IfNot} ${Errors}
          Quit
        ${EndIf}
      ${EndIf}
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
  Delete "$DESKTOP\${APP}.lnk"
  Call un.RemoveCliFromPath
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

# The Windows package, made by every build of the Windows side:
#   screensetup-VERSION-windows-x86_64.zip   the portable zip: a folder screensetup-VERSION
#                                             holding what the installer installs
#   screensetup-VERSION-setup.exe             the installer (NSIS), under Program Files
# Both hold:
#   screensetup.exe       the panel
#   screenctl.exe
#   fonts/TrueType*.txt   the default glyph font files, found beside the program
#   README.md, LICENSE, copyright, THIRD-PARTY-NOTICES.txt
install(TARGETS screensetup_win screenctl RUNTIME DESTINATION .)
if(TARGET screensetup_default_fonts)
  install(DIRECTORY ${CMAKE_BINARY_DIR}/fonts/ DESTINATION fonts
          FILES_MATCHING PATTERN "TrueType*.txt")
endif()
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
              ${PROJECT_SOURCE_DIR}/packaging/copyright
              ${PROJECT_SOURCE_DIR}/packaging/windows/THIRD-PARTY-NOTICES.txt
        DESTINATION .)

find_program(SCREENSETUP_ZIP zip)
find_program(SCREENSETUP_MAKENSIS makensis)
if(NOT TARGET screensetup_default_fonts OR NOT SCREENSETUP_ZIP OR NOT SCREENSETUP_MAKENSIS)
  message(WARNING "no Windows package: it needs the default font files (unifont), zip and "
                  "makensis (nsis)")
  return()
endif()

set(screensetup_package_name screensetup-${PROJECT_VERSION})
set(screensetup_stage ${CMAKE_BINARY_DIR}/package/${screensetup_package_name})
set(SCREENSETUP_WINDOWS_ZIP ${CMAKE_BINARY_DIR}/${screensetup_package_name}-windows-x86_64.zip)
set(SCREENSETUP_WINDOWS_INSTALLER ${CMAKE_BINARY_DIR}/${screensetup_package_name}-setup.exe)
add_custom_command(
  OUTPUT ${SCREENSETUP_WINDOWS_ZIP} ${SCREENSETUP_WINDOWS_INSTALLER}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/package ${SCREENSETUP_WINDOWS_ZIP}
  COMMAND ${CMAKE_COMMAND} --install ${CMAKE_BINARY_DIR} --prefix ${screensetup_stage}
  COMMAND ${CMAKE_COMMAND} -E chdir ${CMAKE_BINARY_DIR}/package
          ${SCREENSETUP_ZIP} -q -X -r ${SCREENSETUP_WINDOWS_ZIP} ${screensetup_package_name}
  COMMAND ${SCREENSETUP_MAKENSIS} -V2 -DVERSION=${PROJECT_VERSION} -DSTAGE=${screensetup_stage}
          -DOUTFILE=${SCREENSETUP_WINDOWS_INSTALLER}
          -DICON=${CMAKE_BINARY_DIR}/winapp/screensetup.ico
          ${PROJECT_SOURCE_DIR}/packaging/windows/installer.nsi
  DEPENDS screensetup_win screenctl screensetup_default_fonts ${PROJECT_SOURCE_DIR}/README.md
          ${PROJECT_SOURCE_DIR}/packaging/windows/installer.nsi
          ${PROJECT_SOURCE_DIR}/packaging/windows/THIRD-PARTY-NOTICES.txt
  COMMENT "Making the Windows zip and installer"
  VERBATIM)
add_custom_target(screensetup_windows_package ALL
                  DEPENDS ${SCREENSETUP_WINDOWS_ZIP} ${SCREENSETUP_WINDOWS_INSTALLER})

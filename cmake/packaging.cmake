# What `cmake --install` puts where, and the .deb that `cpack -G DEB` makes of it:
#   bin/screensetup, bin/screenctl, bin/virtual-screen
#   share/screensetup/fonts/TrueType*.txt   the default glyph font files, found by the
#                                           programs as programDir/../share/screensetup/fonts
#   share/applications/screensetup.desktop  the menu entry, named in English and Chinese
#   share/pixmaps/screensetup.xpm           its icon
#   share/metainfo/screensetup.metainfo.xml the AppStream description of the panel
#   share/man/man1/*.1.gz                   screensetup(1), screenctl(1), virtual-screen(1)
#   share/bash-completion/completions/screenctl
#   share/doc/screensetup/copyright, changelog.gz
include(GNUInstallDirs)

install(TARGETS screensetup screenctl virtual-screen RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Made from Unifont while building; without the unifont package there are none to ship.
if(TARGET screensetup_default_fonts)
  install(DIRECTORY ${CMAKE_BINARY_DIR}/fonts/
          DESTINATION ${CMAKE_INSTALL_DATADIR}/screensetup/fonts
          FILES_MATCHING PATTERN "TrueType*.txt")
endif()

install(FILES ${PROJECT_SOURCE_DIR}/resources/screensetup.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/resources/screensetup.xpm
        DESTINATION ${CMAKE_INSTALL_DATADIR}/pixmaps)
install(FILES ${PROJECT_SOURCE_DIR}/resources/screensetup.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/screenctl.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME screenctl)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Manual pages and the changelog go compressed, as Debian ships them: gzip -9n leaves the
# name and time out, so the same sources always give the same bytes.
set(screensetup_gzipped)
foreach(source IN ITEMS man/screensetup.1 man/screenctl.1 man/virtual-screen.1 changelog)
  get_filename_component(name ${source} NAME)
  set(gzipped ${CMAKE_BINARY_DIR}/packaging/${name}.gz)
  add_custom_command(
    OUTPUT ${gzipped}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/packaging/${source}
            ${CMAKE_BINARY_DIR}/packaging/${name}
    COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/packaging/${name}
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/${source}
    COMMENT "Compressing ${source}"
    VERBATIM)
  list(APPEND screensetup_gzipped ${gzipped})
endforeach()
add_custom_target(screensetup_packaging_docs ALL DEPENDS ${screensetup_gzipped})
list(FILTER screensetup_gzipped INCLUDE REGEX "\\.1\\.gz$")
install(FILES ${screensetup_gzipped} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME screensetup)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_CONTACT "screensetup developers <maintainers@screensetup.example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_STRIP_FILES ON)
# The owner and mode of every file and folder as Debian wants them (root, 0755 / 0644).
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# Lines of at most 80 characters, as dpkg shows them.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "screensetup is the panel (Qt 6 Widgets, English and Chinese), screenctl\n"
       "its command-line companion, virtual-screen a stand-in screen that decodes\n"
       "every frame it receives.")
# The libraries the programs link to decide the dependencies where dpkg-shlibdeps can
# tell; else the Debian 12 packages of the libraries they link.
find_program(SCREENSETUP_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(SCREENSETUP_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  string(CONCAT CPACK_DEBIAN_PACKAGE_DEPENDS
         "libqt6core6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6widgets6 (>= 6.4), "
         "libqt6serialport6 (>= 6.4), libfreetype6, libstdc++6, libc6")
endif()

include(CPack)

# The install as a test: into a temporary prefix, then the installed screenctl must find
# the installed font files. Needs the full build, as `cmake --install` does.
if(BUILD_TESTING AND TARGET screensetup_default_fonts)
  add_test(NAME packaging.InstallsProgramsAndFonts
           COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR}
                   -DPREFIX=${CMAKE_BINARY_DIR}/install-check -P
                   ${CMAKE_CURRENT_LIST_DIR}/check_install.cmake)
endif()

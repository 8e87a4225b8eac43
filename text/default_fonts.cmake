# The default glyph font files, made from Unifont while building, so that a fresh build
# draws text. After the generator and the programs are declared, call
#   screensetup_default_fonts(GENERATOR screenctl PROGRAMS screensetup screenctl)
# The files are written to ${CMAKE_BINARY_DIR}/fonts, and each program gets a "fonts" link
# beside it: programDir/fonts is the first of its InstalledFontFolders.
set(SCREENSETUP_UNIFONT_HEX "/usr/share/unifont/unifont.hex"
    CACHE FILEPATH "Unifont .hex file the default glyph font files are made from")

function(screensetup_default_fonts)
  cmake_parse_arguments(FONTS "" "GENERATOR" "PROGRAMS" ${ARGN})
  if(NOT EXISTS "${SCREENSETUP_UNIFONT_HEX}")
    message(WARNING "${SCREENSETUP_UNIFONT_HEX} is missing (package unifont): no default "
                    "font files are made, and text messages draw blank without --fonts")
    return()
  endif()
  set(folder ${CMAKE_BINARY_DIR}/fonts)
  # ASCII, Latin-1 and the CJK ideographs: three files.
  set(files ${folder}/TrueType01.txt ${folder}/TrueType02.txt ${folder}/TrueType03.txt)
  add_custom_command(
    OUTPUT ${files}
    COMMAND ${FONTS_GENERATOR} fontgen ${SCREENSETUP_UNIFONT_HEX} --out ${folder}
            --ranges 0020-007E,00A0-00FF,4E00-9FFF
    DEPENDS ${FONTS_GENERATOR} ${SCREENSETUP_UNIFONT_HEX}
    COMMENT "Making the default glyph font files from Unifont"
    VERBATIM)
  set(links)
  foreach(program IN LISTS FONTS_PROGRAMS)
    list(APPEND links COMMAND ${CMAKE_COMMAND} -E create_symlink ${folder}
                              $<TARGET_FILE_DIR:${program}>/fonts)
  endforeach()
  add_custom_target(screensetup_default_fonts ALL ${links} DEPENDS ${files} VERBATIM)
endfunction()

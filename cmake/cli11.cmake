# CLI11, the command-line parser (header only). A cross build takes Debian's headers
# through a folder that holds them alone: the whole of /usr/include would put Linux's C
# headers before the cross compiler's own.
if(CMAKE_CROSSCOMPILING)
  find_path(SCREENSETUP_CLI11_INCLUDE CLI/CLI.hpp PATHS /usr/include
            NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH REQUIRED)
  set(folder ${CMAKE_BINARY_DIR}/cli11-include)
  file(MAKE_DIRECTORY ${folder})
  file(CREATE_LINK ${SCREENSETUP_CLI11_INCLUDE}/CLI ${folder}/CLI SYMBOLIC)
  add_library(CLI11::CLI11 INTERFACE IMPORTED GLOBAL)
  target_include_directories(CLI11::CLI11 SYSTEM INTERFACE ${folder})
else()
  find_package(CLI11 REQUIRED)
endif()

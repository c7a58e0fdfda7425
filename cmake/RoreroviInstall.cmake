# ---- The screen toolkit as an installable package ----
# `cmake --install` puts the toolkit's headers (include/rorerovi/...), its
# static libraries, sqzlib and a CMake package configuration in place, so
# that another project does
#   find_package(rorerovi CONFIG REQUIRED)
#   target_link_libraries(app PRIVATE rorerovi::toolkit)
#   #include <rorerovi/video/video.h>
# and builds its screens with rorerovi_add_screen_library (RoreroviScreens.cmake).
# All of it is the install component "dev" but sqzlib, which is "program".
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(RORE_TOOLKIT_LIBS rore_cp437 rore_files rore_pc rore_video rore_sqz rore_screens rore_menus rore_input
    rore_toolkit_start rore_scripted rore_printable rore_host_environment rore_terminal rore_host_choice)
# The window host, where this build has it (SDL2 and zlib were found).
set(RORE_WINDOW_BUILT FALSE)
if(TARGET rore_window)
  list(APPEND RORE_TOOLKIT_LIBS rore_window)
  set(RORE_WINDOW_BUILT TRUE)
endif()
set(RORE_INCLUDE_DEST ${CMAKE_INSTALL_INCLUDEDIR}/rorerovi)
set(RORE_CMAKE_DEST ${CMAKE_INSTALL_LIBDIR}/cmake/rorerovi)

# One target for all of it; in this tree it is rorerovi::toolkit too.
add_library(rore_toolkit INTERFACE)
target_link_libraries(rore_toolkit INTERFACE ${RORE_TOOLKIT_LIBS})
set_target_properties(rore_toolkit PROPERTIES EXPORT_NAME toolkit)
add_library(rorerovi::toolkit ALIAS rore_toolkit)
# Libraries built with the sanitizers need their run-time libraries wherever
# they are linked, in this tree or in another project.
if(RORE_SANITIZE)
  target_link_options(rore_toolkit INTERFACE ${RORE_SANITIZER_LINK_OPTION})
endif()
set_target_properties(sqzlib PROPERTIES EXPORT_NAME sqzlib)

# A program includes the toolkit's headers with their prefix,
# <rorerovi/video/video.h>, so that no header of its own can shadow them:
# installed, the include directory is the one above include/rorerovi; in
# this tree, build/include holds a link "rorerovi" to the source tree. The
# toolkit's own sources keep their short includes (the source tree).
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/include)
file(CREATE_LINK ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/include/rorerovi SYMBOLIC)
foreach(lib IN LISTS RORE_TOOLKIT_LIBS)
  set_target_properties(${lib} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES
    "$<BUILD_INTERFACE:${PROJECT_SOURCE_DIR};${PROJECT_BINARY_DIR}/include>;$<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>")
endforeach()

# The static libraries name their private links (the warning flags, curses)
# as link-only dependencies, which the export has to carry.
set(RORE_EXPORTED rore_toolkit ${RORE_TOOLKIT_LIBS} rore_warnings sqzlib)
set(RORE_CURSES_FROM_PKGCONFIG FALSE)
if(TARGET rore_curses)
  list(APPEND RORE_EXPORTED rore_curses)
elseif(TARGET rore_curses_static)
  list(APPEND RORE_EXPORTED rore_curses_static)
else()
  set(RORE_CURSES_FROM_PKGCONFIG TRUE)
endif()
install(TARGETS ${RORE_EXPORTED} EXPORT roreroviTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
install(EXPORT roreroviTargets NAMESPACE rorerovi:: DESTINATION ${RORE_CMAKE_DEST} COMPONENT dev)

# The toolkit's headers; the program's own (program/, the linked library) and
# the web host's stay out. Installed, their includes of each other become relative to themselves
# ("video/video.h" becomes "../video/video.h", "../../video/video.h" in
# hosts/terminal/), so they find one another
# whatever the include path holds.
set(RORE_HEADER_FOLDERS files pc video screens menus input toolkit hosts)
install(DIRECTORY ${RORE_HEADER_FOLDERS}
  DESTINATION ${RORE_INCLUDE_DEST} COMPONENT dev
  FILES_MATCHING PATTERN "*.h"
  PATTERN "linked_library.h" EXCLUDE
  PATTERN "src" EXCLUDE
  # The web host is built for the web page only (make web), never installed.
  PATTERN "web" EXCLUDE)
install(CODE "set(RORE_HEADER_DEST \"${RORE_INCLUDE_DEST}\")
set(RORE_HEADER_FOLDERS \"${RORE_HEADER_FOLDERS}\")" COMPONENT dev)
install(SCRIPT cmake/RoreroviRelativeIncludes.cmake COMPONENT dev)

configure_package_config_file(cmake/roreroviConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/roreroviConfig.cmake
  INSTALL_DESTINATION ${RORE_CMAKE_DEST})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/roreroviConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES
  ${CMAKE_CURRENT_BINARY_DIR}/roreroviConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/roreroviConfigVersion.cmake
  cmake/RoreroviScreens.cmake
  DESTINATION ${RORE_CMAKE_DEST} COMPONENT dev)
# ---- end of the package ----

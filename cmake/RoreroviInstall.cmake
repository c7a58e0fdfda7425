# ---- The screen toolkit as an installable package ----
# `cmake --install` puts the toolkit's headers (include/rorerovi/...), its
# static libraries, sqzlib and a CMake package configuration in place, so
# that another project does
#   find_package(rorerovi CONFIG REQUIRED)
#   target_link_libraries(app PRIVATE rorerovi::toolkit)
# and builds its screens with rorerovi_add_screen_library (RoreroviScreens.cmake).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(RORE_TOOLKIT_LIBS rore_cp437 rore_files rore_pc rore_video rore_sqz rore_screens rore_menus rore_input
    rore_scripted rore_printable rore_terminal rore_host_choice)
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

# Includes are the source tree here and include/rorerovi once installed.
foreach(lib IN LISTS RORE_TOOLKIT_LIBS)
  set_target_properties(${lib} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES
    "$<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>;$<INSTALL_INTERFACE:${RORE_INCLUDE_DEST}>")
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
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(EXPORT roreroviTargets NAMESPACE rorerovi:: DESTINATION ${RORE_CMAKE_DEST})

# The toolkit's headers; the program's own (config/, the linked library) stay out.
install(DIRECTORY files pc video screens menus input host
  DESTINATION ${RORE_INCLUDE_DEST}
  FILES_MATCHING PATTERN "*.h"
  PATTERN "linked_library.h" EXCLUDE
  PATTERN "src" EXCLUDE)

configure_package_config_file(cmake/roreroviConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/roreroviConfig.cmake
  INSTALL_DESTINATION ${RORE_CMAKE_DEST})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/roreroviConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES
  ${CMAKE_CURRENT_BINARY_DIR}/roreroviConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/roreroviConfigVersion.cmake
  cmake/RoreroviScreens.cmake
  DESTINATION ${RORE_CMAKE_DEST})
# ---- end of the package ----

# rorerovi_add_screen_library(<target> FUNCTION <name> SOURCES <file.scr>...)
#
# A static library <target> that defines `std::span<const uint8_t> <name>()`
# (a qualified name such as app::Screens): the screen library sqzlib packs
# from the screen sources, in the order given, rebuilt whenever one of them
# changes. Declare the function in a header of your own and link <target>.
function(rorerovi_add_screen_library target)
  cmake_parse_arguments(S "" "FUNCTION" "SOURCES" ${ARGN})
  if(NOT S_FUNCTION OR NOT S_SOURCES)
    message(FATAL_ERROR "rorerovi_add_screen_library(${target}) needs FUNCTION and SOURCES")
  endif()
  # A cross build (the web build) runs the build machine's sqzlib.
  if(RORE_HOST_SQZLIB)
    set(tool "${RORE_HOST_SQZLIB}")
    set(tool_file "${RORE_HOST_SQZLIB}")
  elseif(TARGET rorerovi::sqzlib)
    set(tool rorerovi::sqzlib)
    set(tool_file "$<TARGET_FILE:rorerovi::sqzlib>")
  else()
    set(tool sqzlib)
    set(tool_file "$<TARGET_FILE:sqzlib>")
  endif()
  set(sources "")
  foreach(src IN LISTS S_SOURCES)
    get_filename_component(abs "${src}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    list(APPEND sources "${abs}")
  endforeach()
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}_screens.cpp")
  add_custom_command(
    OUTPUT "${out}"
    COMMAND "${tool_file}" cpp "${out}" "${S_FUNCTION}" ${sources}
    DEPENDS ${tool} ${sources}
    COMMENT "Building the screen library of ${target}"
    VERBATIM)
  add_library(${target} STATIC "${out}")
  target_compile_features(${target} PUBLIC cxx_std_20)
endfunction()

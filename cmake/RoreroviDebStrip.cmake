# CPack runs this after installing into its staging folder and before making
# the packages (CPACK_PRE_BUILD_SCRIPTS): the programs and static libraries
# lose the sections a Debian package leaves out, as dh_strip takes them out
# (.comment and .note: the compiler's name and version in every object).
# The programs are stripped of their symbols already (CPACK_STRIP_FILES).
find_program(strip NAMES strip)
if(NOT strip)
  return()
endif()
file(GLOB_RECURSE programs LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*")
list(FILTER programs INCLUDE REGEX "/bin/[^/]+$")
file(GLOB_RECURSE archives LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*.a")
foreach(program IN LISTS programs)
  execute_process(COMMAND ${strip} --remove-section=.comment --remove-section=.note "${program}"
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
foreach(archive IN LISTS archives)
  execute_process(COMMAND ${strip} --strip-debug --remove-section=.comment --remove-section=.note
                          --enable-deterministic-archives "${archive}"
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()

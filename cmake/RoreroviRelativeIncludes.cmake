# Run by `cmake --install` (and CPack) after the toolkit's headers are in
# place: each installed header's include of another toolkit header,
# `#include "video/video.h"`, becomes relative to the header itself,
# `#include "../video/video.h"` (one "../" for each folder the header lies
# in: "../../video/video.h" in hosts/terminal/), so that
# the installed headers find one another and never a program's own header of
# the same name. Set before: RORE_HEADER_DEST (include/rorerovi, relative to
# the prefix or absolute) and RORE_HEADER_FOLDERS (the folders, a list).
set(root "${RORE_HEADER_DEST}")
if(NOT IS_ABSOLUTE "${root}")
  set(root "${CMAKE_INSTALL_PREFIX}/${root}")
endif()
list(JOIN RORE_HEADER_FOLDERS "|" folders)
file(GLOB_RECURSE headers "$ENV{DESTDIR}${root}/*.h")
foreach(header IN LISTS headers)
  file(RELATIVE_PATH inside "$ENV{DESTDIR}${root}" "${header}")
  string(REGEX REPLACE "[^/]+" ".." up "${inside}")
  string(REGEX REPLACE "/?\\.\\.$" "" up "${up}")
  file(READ "${header}" text)
  string(REGEX REPLACE "#include \"(${folders})/" "#include \"${up}/\\1/" relative "${text}")
  if(NOT relative STREQUAL text)
    file(WRITE "${header}" "${relative}")
  endif()
endforeach()

# cmake -DROOT=<folder or file> [-DSKIP=<folder>] -P relative_includes.cmake: fails naming
# every include by a path that starts with "../" in the C++ sources there (but for those
# under SKIP, the build tree). Such a path is searched from the including file's own folder,
# in the source tree, where no include root stands in its way.
if(IS_DIRECTORY ${ROOT})
  file(GLOB_RECURSE sources ${ROOT}/*.cpp ${ROOT}/*.hpp ${ROOT}/*.h)
  # The probe that shows the scan refusing one.
  list(REMOVE_ITEM sources ${ROOT}/tests/layers/relative_include.cpp)
else()
  set(sources ${ROOT})
endif()
set(found)
foreach(source ${sources})
  if(SKIP)
    file(RELATIVE_PATH below_skip ${SKIP} ${source})
    if(NOT below_skip MATCHES "^\\.\\./")
      continue()
    endif()
  endif()
  file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"\\.\\./")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" path "${line}")
    list(APPEND found "${source}: \"${path}\" is included by a path up from its folder")
  endforeach()
endforeach()
if(found)
  list(JOIN found "\n" report)
  # Unwrapped, one include a line; then the failure.
  message(NOTICE "${report}")
  message(FATAL_ERROR "includes by a path up from their folder")
endif()

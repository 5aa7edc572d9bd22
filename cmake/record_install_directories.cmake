# Run by `cmake --install` before anything is copied: notes each directory the install is
# about to make, so that the uninstall target removes those and no directory that was there
# before. QW_INSTALL_DIRECTORIES holds the destinations, QW_INSTALL_RECORD the list's file;
# a later install adds to the list until an uninstall has used it.
set(made)
if(EXISTS "${QW_INSTALL_RECORD}")
  file(STRINGS "${QW_INSTALL_RECORD}" made)
endif()
foreach(destination IN LISTS QW_INSTALL_DIRECTORIES)
  if(IS_ABSOLUTE "${destination}")
    set(dir "$ENV{DESTDIR}${destination}")
  else()
    set(dir "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${destination}")
  endif()
  cmake_path(NORMAL_PATH dir)
  string(REGEX REPLACE "(.)/$" "\\1" dir "${dir}")
  while(NOT EXISTS "${dir}")
    list(APPEND made "${dir}")
    cmake_path(GET dir PARENT_PATH dir)
  endwhile()
endforeach()
list(REMOVE_DUPLICATES made)
list(JOIN made "\n" text)
file(WRITE "${QW_INSTALL_RECORD}" "${text}\n")

# cmake -DROOT=<folder or file> -P process_calls.cmake: fails naming every call that starts,
# forks, waits for or signals a process, makes a socket or a pipe, or reads a clock other
# than the time of day, in the C++ sources of the stand-ins, the console, the modules and the
# main flow under ROOT (or in the one file ROOT). Those go through base/process (and the
# machine's clock); what is done with a descriptor once made (poll, read, write, send) is the
# caller's own.
set(layers netware console main lists TEXTIN2 MSGBOX CALC CALENDAR)
if(IS_DIRECTORY ${ROOT})
  set(sources)
  foreach(layer ${layers})
    file(GLOB_RECURSE found_here ${ROOT}/${layer}/*.cpp ${ROOT}/${layer}/*.hpp)
    list(APPEND sources ${found_here})
  endforeach()
else()
  set(sources ${ROOT})
endif()
set(calls "fork|vfork|waitpid|wait4|waitid|socketpair|socket|bind|listen|connect|accept|accept4")
string(APPEND calls "|setsid|kill|killpg|pipe|pipe2|posix_spawn|posix_spawnp|execv|execve|execvp")
string(APPEND calls "|clock_gettime|getrandom|nanosleep|pidfd_open")
set(call_pattern "(^|[^A-Za-z0-9_:.>])(${calls})[ \t]*\\(")
set(clock_pattern "std::chrono::(steady|system|high_resolution)_clock")
set(found)
foreach(source ${sources})
  file(STRINGS ${source} lines REGEX "(${calls})[ \t]*\\(|_clock")
  foreach(line ${lines})
    # What a comment says is no call.
    string(REGEX REPLACE "//.*$" "" code "${line}")
    if(code MATCHES "${call_pattern}")
      list(APPEND found "${source}: ${CMAKE_MATCH_2}() is base/process's to call")
    elseif(code MATCHES "${clock_pattern}")
      list(APPEND found "${source}: ${CMAKE_MATCH_0}: deadlines are on base::DeadlineClock")
    endif()
  endforeach()
endforeach()
if(found)
  list(JOIN found "\n" report)
  message(NOTICE "${report}")
  message(FATAL_ERROR "process, socket or clock work outside base/ and pc/")
endif()

# qw_add_test(<name> SOURCES <files...> [LIBS <libraries...>] LABELS <labels...>
#             [TIMEOUT <seconds>])
# A GoogleTest executable linked with gtest_main, its tests registered with CTest one by
# one and labelled, so that e.g. `ctest -L headless` runs one kind of test alone:
#   headless   the headless machine and the pure parts, no process or terminal of their own
#              (the whole program on the headless machine runs the fixture commands)
#   processes  child processes of the test's own (sh, sleep, a spooler), no terminal
#   terminal   the terminal host and the built program in a real pseudo-terminal (tmux)
#   stand-ins  the network stand-ins run as programs
#   hosts      several hosts in namespaces of the test's own (root)
#   package    the install rules and versions
#   layers     (tests/layers) the layering probes, each a build of its own in the build tree,
#              and the scans of the sources
function(qw_add_test name)
  cmake_parse_arguments(PARSE_ARGV 1 QW_TEST "" "TIMEOUT" "SOURCES;LIBS;LABELS")
  if(NOT QW_TEST_LABELS)
    message(FATAL_ERROR "qw_add_test(${name}): give the tests a label")
  endif()
  add_executable(${name} ${QW_TEST_SOURCES})
  # The headers of the test's own folder, for it alone.
  file(GLOB own_headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.hpp)
  if(own_headers)
    qw_headers(${name} PRIVATE ${own_headers})
  endif()
  target_link_libraries(${name} PRIVATE ${QW_TEST_LIBS} qw_test_common GTest::gtest_main)
  set(properties LABELS "${QW_TEST_LABELS}")
  # Tests in real terminals and on other hosts take seconds each: a run without earlier
  # timings starts them first, so the quick ones fill in around them.
  if(QW_TEST_LABELS MATCHES "terminal|hosts")
    list(APPEND properties COST 10)
  endif()
  if(QW_TEST_TIMEOUT)
    list(APPEND properties TIMEOUT ${QW_TEST_TIMEOUT})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()

# qw_add_test(<name> SOURCES <files...> [LIBS <libraries...>])
# A GoogleTest executable linked with the headless fixture and gtest_main, its tests
# registered with CTest one by one.
function(qw_add_test name)
  cmake_parse_arguments(PARSE_ARGV 1 QW_TEST "" "" "SOURCES;LIBS")
  add_executable(${name} ${QW_TEST_SOURCES})
  target_link_libraries(${name} PRIVATE ${QW_TEST_LIBS} qw_test_support GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 30)
endfunction()

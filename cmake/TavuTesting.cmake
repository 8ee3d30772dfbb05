# tavu_add_gtest(<target> SOURCES <files...> LIBS <targets...>)
# Builds one GoogleTest executable and registers its cases with ctest.
# Discovery runs when ctest runs, so building never executes tests.
include(GoogleTest)
find_package(GTest REQUIRED)

function(tavu_add_gtest target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=0")
endfunction()

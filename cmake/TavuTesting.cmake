# tavu_add_gtest(<target> [QT_MAIN] SOURCES <files...> LIBS <targets...>)
# Builds one GoogleTest executable and registers its cases with ctest.
# Discovery runs when ctest runs, so building never executes tests.
# QT_MAIN: the test's main() creates a QGuiApplication on the offscreen
# platform first (for tests that need an event loop, QML or pictures).
include(GoogleTest)
find_package(GTest REQUIRED)

function(tavu_add_gtest target)
  cmake_parse_arguments(ARG "QT_MAIN" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  if(ARG_QT_MAIN)
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} tavu_test_main GTest::gtest GTest::gmock)
  else()
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  endif()
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    # One variable only: discovery at test time flattens lists. QT_MAIN tests
    # also pick the software renderer themselves.
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# tavu_add_gtest(<target> [QT_MAIN] [RUNS_GAME | WAITS] [COST <seconds>]
#                SOURCES <files...> LIBS <targets...>)
# Builds one GoogleTest executable and registers its cases with ctest.
# Discovery runs when ctest runs, so building never executes tests.
# QT_MAIN: the test's main() creates a QGuiApplication on the offscreen
# platform first (for tests that need an event loop, QML or pictures).
#
# How `make test` shares the machine: it gives ctest four "cpu" slots a core
# (a resource file, see the Makefile), and each case takes as many slots as
# the share of a core it keeps busy. A case takes a whole core (4 slots)
# unless its binary says otherwise:
#   RUNS_GAME  the cases run the real game, which spends much of its time
#              waiting on its clock and the server: 3 slots;
#   WAITS      the cases mostly wait (on a server, headless players, the
#              network's share of each frame): 1 slot.
# So the waiting cases run beside the busy ones instead of in turn, and two
# cores never carry much more than two cores' work. A plain `ctest -j N`
# without that file ignores the slots and runs N cases at a time.
# COST: about how many seconds the longest case takes; ctest starts the
# costliest cases first, so that a long one does not start last and hold up
# the end of the run (a fresh clone has no timings of its own yet).
include(GoogleTest)
find_package(GTest REQUIRED)

function(tavu_add_gtest target)
  cmake_parse_arguments(ARG "QT_MAIN;RUNS_GAME;WAITS" "COST" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  if(ARG_QT_MAIN)
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} tavu_test_main GTest::gtest GTest::gmock)
  else()
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  endif()
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
  if(ARG_RUNS_GAME)
    set(properties RESOURCE_GROUPS cpu:3)
  elseif(ARG_WAITS)
    set(properties RESOURCE_GROUPS cpu:1)
  else()
    set(properties RESOURCE_GROUPS cpu:4)
  endif()
  if(ARG_COST)
    list(APPEND properties COST ${ARG_COST})
  endif()
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    # One variable only: discovery at test time flattens lists. QT_MAIN tests
    # also pick the software renderer themselves.
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${properties})
endfunction()

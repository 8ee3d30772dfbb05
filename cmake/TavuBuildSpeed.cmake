# How the build saves time (README, "Build times"). Included by the top-level
# CMakeLists.txt before any target is made.
#
# ccache: every compile goes through it when it is installed. Its base
# directory is the checkout, so a fresh clone in another folder finds what an
# earlier clone compiled; the working directory is left out of the hash for the
# same reason (debug info of a cached object then names the folder it was first
# compiled in). Where the cache lives is ccache's own setting (CCACHE_DIR or its
# configuration file; ~/.cache/ccache when neither is set).
option(TAVU_CCACHE "Compile through ccache when it is installed" ON)
if(TAVU_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  find_program(TAVU_CCACHE_PROGRAM ccache)
  find_program(TAVU_ENV_PROGRAM env)
  if(TAVU_CCACHE_PROGRAM AND TAVU_ENV_PROGRAM)
    set(CMAKE_CXX_COMPILER_LAUNCHER
      ${TAVU_ENV_PROGRAM}
      CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}
      CCACHE_NOHASHDIR=true
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${TAVU_CCACHE_PROGRAM})
    message(STATUS "Compiling through ${TAVU_CCACHE_PROGRAM}")
  endif()
endif()

# __FILE__ relative to the checkout: the unity batches include their sources
# by absolute path, and GoogleTest and assert() put __FILE__ into the code,
# which would tie every cached test object to the folder it was built in.
add_compile_options(-fmacro-prefix-map=${PROJECT_SOURCE_DIR}/=)

# mold links the test binaries several times faster than ld.bfd; GCC 12
# takes it with -fuse-ld=mold.
option(TAVU_MOLD "Link with mold when it is installed" ON)
if(TAVU_MOLD)
  find_program(TAVU_MOLD_PROGRAM mold)
  if(TAVU_MOLD_PROGRAM)
    include(CheckLinkerFlag)
    check_linker_flag(CXX -fuse-ld=mold TAVU_HAVE_MOLD)
    if(TAVU_HAVE_MOLD)
      add_link_options(-fuse-ld=mold)
    endif()
  endif()
endif()

# Unity builds: each target compiles its sources in batches, one compiler run
# per batch, so the Qt, GoogleTest, JSON and Beast templates that every source
# of a target instantiates are compiled once per batch instead of once per
# source (about half the compile time of a target). A source that cannot share
# a batch says so with SKIP_UNITY_BUILD_INCLUSION.
option(TAVU_UNITY "Compile each target's sources in unity batches" ON)
if(TAVU_UNITY)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)
endif()

# Qt's Test module gives every target that links it QT_TESTCASE_SOURCEDIR and
# QT_TESTCASE_BUILDDIR, the target's folders as absolute paths on the command
# line. Only QFINDTESTDATA reads them, which nothing here uses; but they put
# the checkout's folder into the compile of the game and of every Qt test, so
# a clone in another folder would compile them all again. Called once Qt is
# found.
function(tavu_drop_qt_test_paths)
  if(TARGET Qt6::Test)
    get_target_property(defs Qt6::Test INTERFACE_COMPILE_DEFINITIONS)
    list(FILTER defs EXCLUDE REGEX "^QT_TESTCASE_(SOURCE|BUILD)DIR=")
    set_target_properties(Qt6::Test PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${defs}")
  endif()
endfunction()

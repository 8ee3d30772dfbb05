#pragma once
// Where the tests find the game's programs and files. The paths live in one
// source that the build writes (tests/support/CMakeLists.txt), not in -D flags
// on each test's command line, so that every test source compiles the same in
// any folder and a fresh clone reuses the compiler cache. A test using one
// links tavu_test_paths, and depends on the program it runs.

namespace tavu::test {

const char* gameExecutablePath();  // the game (tavu)
const char* labExecutablePath();   // the headless player and solver (tavu-lab)
const char* sourceDirPath();       // the checkout
const char* qmlCommonDirPath();    // the game's shared QML components
const char* serverStaticPath();    // tavu-db's static files
const char* rtdbOpenRulesPath();   // rules that let any client read and write

}  // namespace tavu::test

#define TAVU_EXECUTABLE (::tavu::test::gameExecutablePath())
#define TAVU_LAB (::tavu::test::labExecutablePath())
#define TAVU_SOURCE_DIR (::tavu::test::sourceDirPath())
#define TAVU_QML_COMMON_DIR (::tavu::test::qmlCommonDirPath())
#define TAVU_DB_STATIC (::tavu::test::serverStaticPath())
#define TAVU_RTDB_OPEN_RULES (::tavu::test::rtdbOpenRulesPath())

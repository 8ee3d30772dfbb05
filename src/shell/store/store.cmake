# tavu_store: SaveLoadData, the game's one facade over the preference store,
# and SHA_PREF, the table of its keys.
# Included from src/shell/CMakeLists.txt; paths are relative to this file.
add_library(tavu_store STATIC
  ${CMAKE_CURRENT_LIST_DIR}/SHA_PREF.h
  ${CMAKE_CURRENT_LIST_DIR}/SaveLoadData.h
  ${CMAKE_CURRENT_LIST_DIR}/SaveLoadData.cpp
)
target_include_directories(tavu_store PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(tavu_store PUBLIC tavu_prefs nlohmann_json::nlohmann_json Qt6::Core)

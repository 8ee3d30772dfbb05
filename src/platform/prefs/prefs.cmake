# tavu_prefs: the preference store behind SaveLoadData, the per-profile data
# folder with its device identifier, and the JSON record mechanism (Record.h)
# shared by every record type of the game.
# Included from src/platform/CMakeLists.txt; paths are relative to this file.
add_library(tavu_prefs STATIC
  ${CMAKE_CURRENT_LIST_DIR}/IPreferenceStore.h
  ${CMAKE_CURRENT_LIST_DIR}/MemoryPreferenceStore.h
  ${CMAKE_CURRENT_LIST_DIR}/MemoryPreferenceStore.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SettingsPreferenceStore.h
  ${CMAKE_CURRENT_LIST_DIR}/SettingsPreferenceStore.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Profile.h
  ${CMAKE_CURRENT_LIST_DIR}/Profile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Record.h
)
target_include_directories(tavu_prefs PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(tavu_prefs PUBLIC Qt6::Core nlohmann_json::nlohmann_json)

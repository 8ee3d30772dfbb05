# tavu_settings: the remote settings record the operators keep under
# "settings" (cities, store catalogues, ad and update settings, links, names)
# and its cached copy in the preference store.
# Included from src/shell/CMakeLists.txt; paths are relative to this file.
add_library(tavu_settings STATIC
  ${CMAKE_CURRENT_LIST_DIR}/StoreItemModel.h
  ${CMAKE_CURRENT_LIST_DIR}/Settings.h
  ${CMAKE_CURRENT_LIST_DIR}/Settings.cpp
)
target_include_directories(tavu_settings PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(tavu_settings PUBLIC tavu_store tavu_prefs)

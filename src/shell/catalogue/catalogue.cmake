# tavu_catalogue: the cosmetic catalogues of beads, boards, avatars and
# cities, whose downloaded pictures come from the image cache (tavu_images),
# and the computer substitute's account.
# Included from src/shell/CMakeLists.txt; paths are relative to src/shell.
add_library(tavu_catalogue STATIC
  ${CMAKE_CURRENT_LIST_DIR}/CatalogueRandom.h
  ${CMAKE_CURRENT_LIST_DIR}/CatalogueRandom.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CosmeticAssets.h
  ${CMAKE_CURRENT_LIST_DIR}/CosmeticAssets.cpp
  ${CMAKE_CURRENT_LIST_DIR}/USER_POOL.h
  ${CMAKE_CURRENT_LIST_DIR}/USER_POOL.cpp
)
target_include_directories(tavu_catalogue PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(tavu_catalogue PUBLIC tavu_store tavu_settings tavu_shell_core tavu_images tavu_online_records Qt6::Core)
